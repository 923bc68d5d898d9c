// Asset tracking end to end: assets handed out by the manager, the scene's
// enumeration reaching every object once through nodes, materials and maps,
// the accessor form that can retarget a file, the path configuration's
// missing-only recording, and the script query a user lists assets with.
#include "assets/AssetEnumCallback.h"
#include "assets/IAssetAccessor.h"
#include "assets/IAssetManager.h"
#include "host/support/TestFolder.h"
#include "mtl/BitmapTex.h"
#include "mtl/StdMtl.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/ScriptEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using ::testing::ElementsAre;
using namespace MaxSDK::AssetManagement;

namespace {

// The flags given to EnumAuxFiles choose which of the two methods is called: RecordAsset only
// takes names down, while DeclareAsset can also change the file through the accessor. With
// retarget left empty, both just collect.
class Collector : public IEnumAuxAssetsCallback {
public:
  void RecordAsset(const AssetUser& asset) override { recorded.push_back(asset.GetFileName().str()); }
  void DeclareAsset(IAssetAccessor& accessor) override {
    // The name is taken before SetAsset runs, so declared lists the old files even when they are
    // retargeted.
    declared.push_back(accessor.GetAsset().GetFileName().str());
    // Keeps the accessor's own type, because the same name under another type is a different
    // asset.
    if (!retarget.empty()) accessor.SetAsset(IAssetManager::GetInstance()->GetAsset(retarget.c_str(), accessor.GetAssetType()));
  }
  std::vector<std::wstring> recorded, declared;
  std::wstring retarget;
};

class AssetsTest : public ::testing::Test {
protected:
  // The scene outlives a test, so it is emptied on both sides: a node left behind would add its
  // files to the next enumeration.
  void SetUp() override { GetCOREInterface()->ResetScene(); }
  void TearDown() override {
    GetCOREInterface()->ResetScene();
    // Does no harm in tests that never called Existing: remove returns false for an absent file
    // and does not throw.
    std::filesystem::remove(existing_);
  }

  // A node whose material's diffuse map shows file.
  static BitmapTex* NodeWithMap(const wchar_t* name, const std::wstring& file) {
    // The node needs no object, since the file is reached through its material and the map in it.
    INode* node = GetCOREInterface()->CreateObjectNode(nullptr);
    node->SetName(name);
    auto* map = new BitmapTex();
    map->GetParamBlock(0)->SetValue(BitmapTex::kFileName, 0, file.c_str());
    auto* mtl = new StdMtl();
    mtl->GetParamBlock(0)->SetValue(StdMtl::kDiffuseMap, 0, map);
    node->SetMtl(mtl);
    return map;
  }

  std::wstring Existing() {
    // The temporary stream closes at the end of this statement, so the file is on disk before its
    // path is returned.
    std::ofstream(existing_) << "image";
    return existing_.wstring();
  }
  // Each test process its own file: tests run side by side, and one's
  // clean-up must not take away another's present file.
  std::filesystem::path existing_ =
      TestFolder() /
      ("kv_assets_present_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
       std::to_string(getpid()) + ".png");
};

TEST_F(AssetsTest, TheManagerHandsOutOneAssetPerFileAndType) {
  IAssetManager* mgr = IAssetManager::GetInstance();
  const AssetUser a = mgr->GetAsset(L"maps/wood.png", kBitmapAsset);
  EXPECT_NE(a.GetId(), kInvalidId);
  // Either slash names the same file, while the next line shows that another type makes a separate
  // asset.
  EXPECT_EQ(mgr->GetAsset(L"maps\\wood.png", kBitmapAsset), a);
  EXPECT_NE(mgr->GetAsset(L"maps/wood.png", kXRefAsset), a);
  EXPECT_EQ(mgr->GetAsset(a.GetId()), a);
  EXPECT_EQ(a.GetFileName(), L"maps/wood.png");
  EXPECT_EQ(a.GetType(), kBitmapAsset);
  EXPECT_EQ(mgr->GetAsset(L"", kBitmapAsset).GetId(), kInvalidId);
  EXPECT_EQ(mgr->GetAsset(AssetId(999999)).GetId(), kInvalidId);

  MSTR full;
  EXPECT_FALSE(a.GetFullFilePath(full)) << "no such file";
  // The path is filled in even when the call returns false for a file that isn't there.
  EXPECT_TRUE(std::filesystem::path(full.str()).is_absolute());
  const AssetUser present = mgr->GetAsset(Existing().c_str(), kBitmapAsset);
  EXPECT_TRUE(present.GetFullFilePath(full));
  EXPECT_EQ(full, existing_.wstring());
}

TEST_F(AssetsTest, TheSceneReportsEachFileOnceAndAccessorsRetargetThem) {
  BitmapTex* shared = NodeWithMap(L"A", L"missing.png");
  // B shares A's material: its map is reported once all the same.
  INode* b = GetCOREInterface()->CreateObjectNode(nullptr);
  // Only the material is shared, so the walk meets the map of A a second time through B.
  b->SetMtl(GetCOREInterface()->GetINodeByName(L"A")->GetMtl());
  NodeWithMap(L"C", Existing());
  NodeWithMap(L"D", L"");
  INode* root = GetCOREInterface()->GetRootNode();
  // other.scene does not exist on disk either, so it also shows up in the missing-only list.
  ASSERT_TRUE(root->AddNewXRefFile(IAssetManager::GetInstance()->GetAsset(L"other.scene", kXRefAsset), FALSE, TRUE));

  Collector all;
  GetCOREInterface()->EnumAuxFiles(all, FILE_ENUM_ALL);
  // ElementsAre checks order as well: the root's xref first, then the maps of A and C. B repeats a
  // file, and D's empty name is no asset.
  EXPECT_THAT(all.recorded, ElementsAre(L"other.scene", L"missing.png", existing_.wstring()));

  Collector missing;
  GetCOREInterface()->EnumAuxFiles(missing, FILE_ENUM_MISSING_ONLY);
  EXPECT_THAT(missing.recorded, ElementsAre(L"other.scene", L"missing.png"));

  Collector byAccessor;
  byAccessor.retarget = L"found.png";
  GetCOREInterface()->EnumAuxFiles(byAccessor, FILE_ENUM_ACCESSOR_INTERFACE);
  // The xref is absent here: in this form only the two map parameters are declared.
  EXPECT_THAT(byAccessor.declared, ElementsAre(L"missing.png", existing_.wstring()));
  // SetAsset wrote through to the map's own parameter, not just to a copy held by the accessor.
  EXPECT_STREQ(shared->GetParamBlock(0)->GetStr(BitmapTex::kFileName), L"found.png");

  // Both maps now show one file, which the query lists once.
  EXPECT_EQ(ScriptEngine::Run(L"getSceneAssets missing:true").Repr(), L"#(\"other.scene\", \"found.png\")");
}

TEST_F(AssetsTest, FileNameParametersAreAssetsOfTheirDeclaredType) {
  BitmapTex* map = NodeWithMap(L"A", L"maps/stone.png");
  IParamBlock2* pblock = map->GetParamBlock(0);
  const AssetUser asset = pblock->GetAssetUser(BitmapTex::kFileName);
  // The name was set as a plain string, so the bitmap type can only come from the parameter's
  // declaration.
  EXPECT_EQ(asset, IAssetManager::GetInstance()->GetAsset(L"maps/stone.png", kBitmapAsset));
  EXPECT_TRUE(pblock->SetValue(BitmapTex::kFileName, 0, IAssetManager::GetInstance()->GetAsset(L"b.png", kBitmapAsset)));
  EXPECT_STREQ(pblock->GetStr(BitmapTex::kFileName), L"b.png");
  // A default AssetUser clears the file name, and the call still succeeds.
  EXPECT_TRUE(pblock->SetValue(BitmapTex::kFileName, 0, AssetUser()));
  EXPECT_EQ(pblock->GetAssetUser(BitmapTex::kFileName).GetId(), kInvalidId) << "an empty name is no asset";
  IParamBlock2* mtlBlock = GetCOREInterface()->GetINodeByName(L"A")->GetMtl()->GetParamBlock(0);
  EXPECT_EQ(mtlBlock->GetAssetUser(StdMtl::kDiffuse).GetId(), kInvalidId) << "a colour is no file";
  EXPECT_EQ(mtlBlock->GetAssetUser(999).GetId(), kInvalidId) << "nor is an unknown parameter";
}

} // namespace
