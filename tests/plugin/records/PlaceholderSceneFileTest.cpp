// Placeholders written to a real scene file on disk and read back into a
// fresh scene through the registered descriptors.
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "records/EmptyShape.h"

#include "host/support/TestFolder.h"
#include "objects/BoxObject.h"
#include "objects/ShapeRenderParams.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Each test runs on a scene that starts empty, with the three placeholder descriptors registered
// and a disk folder of its own. The test builds a parent with a placeholder child and a
// placeholder shape, saves, resets and loads, then looks the nodes up by name, as the originals
// went with the reset. The matrix held by the controller is compared as raw bytes, which tells
// -0.0f from 0.0f and covers the flags. The node's world matrix is recomputed in floating point,
// so it only has to come close.
bool SameBits(const Matrix3& a, const Matrix3& b) { return std::memcmp(&a, &b, sizeof(Matrix3)) == 0; }

void ExpectNear(const Matrix3& a, const Matrix3& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << "row " << r << " col " << c;
}

class PlaceholderSceneFile : public ::testing::Test {
protected:
  void SetUp() override {
    // Registered as the loader does for a plug-in.
    std::wstring whyNot;
    for (ClassDesc* cd : {GetEmptyBaseObjectDesc(), GetEmptyControllerDesc(), GetEmptyShapeDesc()}) {
      // The class directory is shared by the whole process, so a class that an earlier test
      // registered is found here and not added twice.
      if (!GetClassDirectory().FindClass(cd->SuperClassID(), cd->ClassID())) {
        ASSERT_TRUE(GetClassDirectory().AddClass(cd, whyNot)) << WStr(whyNot).ToUTF8();
      }
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps folders apart. Clearing first drops what an interrupted run left, so
    // the files found later come from this run.
    dir_ = TestFolder() / (std::string("kv_records_") + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    GetCOREInterface()->ResetScene();
  }
  void TearDown() override {
    GetCOREInterface()->ResetScene();
    // With an error code passed in, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  static INode* Find(const wchar_t* name) { return GetCOREInterface()->GetINodeByName(name); }

  std::filesystem::path dir_;
};

TEST_F(PlaceholderSceneFile, SavedPlaceholdersLoadBackBitForBit) {
  Matrix3 local = RotateZMatrix(0.75f);
  local.SetTrans(Point3(3.0f, -1.5f, 8.0f));
  local.m[0][2] = -0.0f;     // a sign a value-wise copy could lose
  local.flags = 0xA5000003u; // flags no computation would set
  Matrix3 parentTM = RotateZMatrix(-0.5f);
  parentTM.SetTrans(Point3(10.0f, 0.0f, 2.0f));

  Interface* ip = GetCOREInterface();
  INode* parent = ip->CreateObjectNode(new BoxObject());
  parent->SetName(L"Parent");
  parent->SetNodeTM(0, parentTM);
  INode* kept = ip->CreateObjectNode(new EmptyBaseObject());
  kept->SetName(L"Kept");
  kept->SetTMController(new EmptyController(local));
  parent->AttachChild(kept, 1);
  auto* shape = new EmptyShape();
  shape->GetRenderParams()->SetRenderable(TRUE);
  shape->GetRenderParams()->SetThickness(2.5f);
  INode* shapeNode = ip->CreateObjectNode(shape);
  shapeNode->SetName(L"KeptShape");

  const std::filesystem::path file = dir_ / "placeholders.kvs";
  ip->SaveToFile(file.wstring().c_str());
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_GT(std::filesystem::file_size(file), 0u);

  ip->ResetScene();
  // Without this check, a reset that kept the node would let the lookups below find the original
  // and pass without any load.
  ASSERT_EQ(Find(L"Kept"), nullptr);
  ip->LoadFromFile(file.wstring().c_str());

  INode* loadedParent = Find(L"Parent");
  INode* loadedKept = Find(L"Kept");
  ASSERT_NE(loadedParent, nullptr);
  ASSERT_NE(loadedKept, nullptr);
  EXPECT_EQ(loadedKept->GetParentNode(), loadedParent);
  ASSERT_NE(loadedKept->GetObjectRef(), nullptr);
  EXPECT_EQ(loadedKept->GetObjectRef()->ClassID(), EMPTY_BASE_OBJECT_CLASS_ID);
  auto* ctrl = dynamic_cast<EmptyController*>(loadedKept->GetTMController());
  ASSERT_NE(ctrl, nullptr);
  EXPECT_TRUE(SameBits(ctrl->GetMatrix(), local));
  // The child's matrix stands on the left: it is relative to the parent, and the product takes it
  // to world space.
  ExpectNear(loadedKept->GetNodeTM(0), local * parentTM);

  INode* loadedShapeNode = Find(L"KeptShape");
  ASSERT_NE(loadedShapeNode, nullptr);
  auto* loadedShape = dynamic_cast<EmptyShape*>(loadedShapeNode->GetObjectRef());
  ASSERT_NE(loadedShape, nullptr);
  ASSERT_NE(loadedShape->GetRenderParams(), nullptr);
  EXPECT_EQ(loadedShape->GetRenderParams()->GetRenderable(), TRUE);
  // 2.5 has an exact binary form, so plain equality holds.
  EXPECT_EQ(loadedShape->GetRenderParams()->GetThickness(), 2.5f);
  EXPECT_EQ(loadedShape->NumberOfCurves(0), 0);

  // A second save of the loaded scene gives the same file.
  const std::filesystem::path again = dir_ / "again.kvs";
  ip->SaveToFile(again.wstring().c_str());
  // A different size would show that loading had added or lost data.
  EXPECT_EQ(std::filesystem::file_size(again), std::filesystem::file_size(file));
}

} // namespace
