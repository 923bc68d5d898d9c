// The object families' identities and defaults, and the host's box.
#include "objects/BoxObject.h"
#include "objects/HelperObject.h"
#include "plugins/ClassDirectory.h"

#include <gtest/gtest.h>

namespace {

// Checks the answers an object gives by virtue of its family, and how a box ties its size to a
// parameter block. The helper subclass overrides none of the calls tested on it, so those answers
// come from its base classes. The box is made both directly, with a block from the start, and
// through the class directory as for loading, without one.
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

TEST(ObjectFamilies, BoxKeepsItsSizeInItsParameterBlock) {
  ClassDesc* cd = GetClassDirectory().FindClass(GEOMOBJECT_CLASS_ID, BOX_OBJECT_CLASS_ID);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->IsPublic(), 1);

  // The three sizes differ, so a height of 30 shows that it comes from the third component.
  BoxObject box(Point3(1.5f, 2.0f, 30.0f));
  IParamBlock2* pb = box.GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(box.GetReference(0), pb);
  EXPECT_EQ(box.SubAnim(0), pb);
  EXPECT_FLOAT_EQ(pb->GetFloat(BoxObject::kHeight), 30.0f);
  box.SetSize(Point3(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(box.GetSize(), Point3(4.0f, 5.0f, 6.0f));

  // A box made for a file being read has no block until the reader sets it.
  auto* loading = static_cast<BoxObject*>(static_cast<Animatable*>(cd->Create(TRUE)));
  EXPECT_EQ(loading->GetParamBlock(0), nullptr);
  // GetSize has to work without a block, and then answers a default point.
  EXPECT_EQ(loading->GetSize(), Point3());
  loading->DeleteThis();
}

} // namespace
