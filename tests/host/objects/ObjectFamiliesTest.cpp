// The object families' identities and defaults, and the host's box.
#include "ChunkRoundTrip.h"
#include "objects/BoxObject.h"
#include "objects/HelperObject.h"
#include "plugins/ClassDirectory.h"

#include <gtest/gtest.h>

namespace {

class TestHelper : public HelperObject {
public:
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Helper"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

TEST(ObjectFamilies, FamiliesAnswerTheirSuperClassAndDefaults) {
  TestHelper helper;
  EXPECT_EQ(helper.SuperClassID(), HELPER_CLASS_ID);
  EXPECT_EQ(helper.IsRenderable(), 0);
  EXPECT_EQ(helper.FindBaseObject(), &helper);
  EXPECT_FALSE(helper.HasUVW());

  BoxObject box;
  EXPECT_EQ(box.SuperClassID(), GEOMOBJECT_CLASS_ID);
  EXPECT_EQ(box.IsRenderable(), 1);
  EXPECT_EQ(box.Eval(0).obj, &box);
  MSTR name;
  box.InitNodeName(name);
  EXPECT_EQ(name, MSTR(L"Box"));
}

TEST(ObjectFamilies, BoxIsCreatedByItsDescriptorAndKeepsItsSize) {
  ClassDesc* cd = GetClassDirectory().FindClass(GEOMOBJECT_CLASS_ID, BOX_OBJECT_CLASS_ID);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->IsPublic(), 1);

  BoxObject saved(Point3(1.5f, 2.0f, 30.0f));
  auto* loaded = static_cast<BoxObject*>(cd->Create(TRUE));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(LoadChunks(*loaded, SaveChunks(saved)), IO_OK);
  EXPECT_EQ(loaded->GetSize(), Point3(1.5f, 2.0f, 30.0f));

  EXPECT_EQ(LoadChunks(*loaded, OneChunk(0x0100, std::vector<BYTE>(8, 0))), IO_ERROR);
  loaded->DeleteThis();
}

} // namespace
