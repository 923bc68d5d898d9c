// The merge command as the plug-in's load calls it: merged nodes beside
// same-named scene nodes, the broadcasts marked as a merge, materials joining
// the scene material library (shared ones once, clashing names renamed),
// layers under the duplicate-layer option, and files that cannot be merged
// leaving the scene as it was.
#include "SceneFixture.h"
#include "host/support/TestFolder.h"
#include "io/HostLog.h"
#include "mtl/MtlBaseLib.h"
#include "mtl/StdMtl.h"
#include "scene/LayerManager.h"
#include "script/ExecuteMAXScript.h"
#include "script/FPValue.h"

#include <filesystem>
#include <fstream>

namespace {

// The tests build a scene, save it, reset, set up a receiving scene and merge the file into it,
// then compare node names, materials, layers and broadcasts. The fixture's callback collects the
// file and node codes in order, and the tests that check them clear the lists first so that set-up
// work is not counted. The material library and the duplicate-layer option are shared with the
// host and are put back in teardown, so one test does not leak into the next.
constexpr int kFileCodes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_POST_MERGE,
                               NOTIFY_SCENE_ADDED_NODE};

class MergeCommandTest : public SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (int code : kFileCodes) RegisterNotification(&MergeCommandTest::RecordFile, this, code);
  }
  static void RecordFile(void* param, NotifyInfo* info) {
    auto* self = static_cast<MergeCommandTest*>(param);
    self->fileCodes.push_back(info->intcode);
    // Only the pre-open and post-open codes have their parameter read as an int; for the other two
    // codes it is left alone.
    if (info->intcode != NOTIFY_SCENE_ADDED_NODE && info->intcode != NOTIFY_FILE_POST_MERGE)
      self->fileTypes.push_back(*static_cast<int*>(info->callParam));
  }
  // The library is emptied and the option set to TRUE again because the duplicate-layer test ends
  // with it off, and the failed-merge test expects a library count of zero.
  void TearDown() override {
    for (int code : kFileCodes) UnRegisterNotification(&MergeCommandTest::RecordFile, this, code);
    lib->DeleteAll();
    layers->SetDuplicateLayerWithoutSameHierarchyOnMerge(TRUE, FALSE);
    std::filesystem::remove(file);
    SceneTest::TearDown();
  }
  // Holds the one set of choices these tests merge with. The test for choices not offered spells
  // the call out again and changes one argument at a time.
  BOOL Merge(const std::filesystem::path& path) {
    return ip->MergeFromFile(path.wstring().c_str(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_NAMES, nullptr,
                             MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE, nullptr, 0);
  }
  // Nothing here deletes the material, so the caller has to give it to a node or a library that
  // will hold it.
  static StdMtl* Material(const MCHAR* name) {
    auto* mtl = new StdMtl();
    mtl->SetName(name);
    return mtl;
  }
  std::vector<std::wstring> NodeNames() {
    std::vector<std::wstring> names;
    ip->EnumerateNodes([&](INode* node) {
      // Returning true keeps the enumeration going to the last node.
      names.push_back(node->GetName());
      return true;
    });
    return names;
  }

  std::vector<int> fileCodes;
  std::vector<int> fileTypes;
  // This runs while the fixture is being constructed, so ip must already be set by the base
  // class's construction, not by its SetUp.
  MtlBaseLib* lib = ip->GetSceneMtls();
  ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
  std::filesystem::path file =
      TestFolder() /
      ("kv_merge_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
};

TEST_F(MergeCommandTest, NodesKeepTheirNamesAndMaterialsJoinTheLibrary) {
  // The file: Wall and Door share Brick, Roof has Tiles.
  StdMtl* brick = Material(L"Brick");
  MakeNode(L"Wall")->SetMtl(brick);
  MakeNode(L"Door")->SetMtl(brick);
  MakeNode(L"Roof")->SetMtl(Material(L"Tiles"));
  ip->SaveToFile(file.wstring().c_str());

  // The scene: a node named Wall and a library entry named Brick.
  ip->ResetScene();
  // The library is emptied explicitly so that the count checked after the merge is exact.
  lib->DeleteAll();
  INode* ownWall = MakeNode(L"Wall");
  StdMtl* ownBrick = Material(L"Brick");
  ownWall->SetMtl(ownBrick);
  lib->Add(ownBrick);
  fileCodes.clear();
  fileTypes.clear();

  ASSERT_TRUE(Merge(file));
  // The scene's own Wall comes first, then the three merged nodes in file order. The second Wall
  // keeps its name despite the clash.
  EXPECT_EQ(NodeNames(), (std::vector<std::wstring>{L"Wall", L"Wall", L"Door", L"Roof"}));
  // The added-node codes, one for each merged node, fall between pre-open and post-open, and
  // post-merge comes last.
  EXPECT_EQ(fileCodes, (std::vector<int>{NOTIFY_FILE_PRE_OPEN, NOTIFY_SCENE_ADDED_NODE, NOTIFY_SCENE_ADDED_NODE,
                                         NOTIFY_SCENE_ADDED_NODE, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_POST_MERGE}));
  EXPECT_EQ(fileTypes, (std::vector<int>{1, 1}));

  // Child 0 is the scene's own Wall, so the merged nodes start at 1.
  INode* wall = Root()->GetChildNode(1);
  INode* door = Root()->GetChildNode(2);
  ASSERT_NE(wall->GetMtl(), nullptr);
  EXPECT_EQ(wall->GetMtl(), door->GetMtl()) << "a shared material stays one instance";
  EXPECT_NE(wall->GetMtl(), ownBrick);
  // The incoming material gives way: Brick is taken, so the merged one becomes Brick001 and the
  // scene's entry keeps its name.
  EXPECT_EQ(wall->GetMtl()->GetName(), MSTR(L"Brick001"));
  EXPECT_EQ(ownBrick->GetName(), MSTR(L"Brick"));
  // Three entries: the scene's Brick, Brick001 and Tiles. Brick001 is used by two nodes but joins
  // once.
  ASSERT_EQ(lib->Count(), 3);
  EXPECT_EQ((*lib)[1], wall->GetMtl());
  EXPECT_EQ((*lib)[2]->GetName(), MSTR(L"Tiles"));
  EXPECT_FALSE(theHold.Holding());
}

TEST_F(MergeCommandTest, FilesThatCannotBeMergedChangeNothing) {
  MakeNode(L"Box");
  ip->SaveToFile(file.wstring().c_str());
  std::ifstream in(file, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The stream is closed before the loop because Windows may refuse to remove a file that is still
  // open.
  in.close();

  struct Case {
    const char* what;
    std::string bytes; // written to the file unless empty
    bool broadcasts;   // the file passed the structural check
  };
  const Case cases[] = {
      {"missing", "", false},
      {"not a scene file", "this is no scene", false},
      {"cut short", whole.substr(0, whole.size() - 7), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    // With empty bytes the file stays missing. Otherwise the temporary stream closes at the end of
    // this statement, so the content is on disk before the merge reads it.
    if (!c.bytes.empty()) std::ofstream(file, std::ios::binary) << c.bytes;
    ip->ResetScene();
    MakeNode(L"Scene");
    fileCodes.clear();
    // The log is cleared after the set-up, so its last entry comes from the merge and must name
    // the file.
    GetHostLog().Clear();
    EXPECT_FALSE(Merge(file));
    EXPECT_EQ(NodeNames(), std::vector<std::wstring>{L"Scene"});
    EXPECT_EQ(lib->Count(), 0);
    EXPECT_EQ(fileCodes.empty(), !c.broadcasts);
    // An ASSERT, because back() on an empty list would be undefined.
    ASSERT_FALSE(GetHostLog().Entries().empty());
    EXPECT_NE(GetHostLog().Entries().back().text.str().find(file.wstring()), std::wstring::npos);
  }
}

TEST_F(MergeCommandTest, ChoicesTheHostDoesNotOfferMergeNothing) {
  MakeNode(L"Box");
  ip->SaveToFile(file.wstring().c_str());
  ip->ResetScene();
  fileCodes.clear();
  // The file itself is valid, so the refusal can only come from the arguments: here the first flag
  // is FALSE, in the next call the duplicate-names choice is 2.
  EXPECT_FALSE(ip->MergeFromFile(file.wstring().c_str(), FALSE, FALSE, FALSE, MERGE_DUPS_KEEP_NAMES, nullptr,
                                 MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE, nullptr, 0));
  EXPECT_FALSE(ip->MergeFromFile(file.wstring().c_str(), TRUE, FALSE, FALSE, 2, nullptr, MERGE_MTLS_RENAME_INTO_LIBRARY,
                                 0, FALSE, nullptr, 0));
  EXPECT_EQ(Root()->NumberOfChildren(), 0);
  // Not even the pre-open code was sent, so listeners never see a merge begin.
  EXPECT_TRUE(fileCodes.empty());
}

// The file has Walls > Doors with a node on Doors; the scene has a top-level
// Doors. With the option on the merged Doors becomes a layer of its own;
// with it off the merged node joins the scene's Doors, which stays where it is.
TEST_F(MergeCommandTest, DuplicateLayerOptionDecidesForLayersOfOtherHierarchies) {
  ILayer* walls = layers->CreateLayer(L"Walls");
  ILayer* doors = layers->CreateLayer(L"Doors");
  doors->SetParentLayer(walls);
  doors->AddToLayer(MakeNode(L"Door"));
  ip->SaveToFile(file.wstring().c_str());

  // Both rounds merge the same file into a freshly reset scene, so the option is the only
  // difference.
  for (bool duplicate : {true, false}) {
    SCOPED_TRACE(duplicate ? "duplicate" : "reuse");
    ip->ResetScene();
    ILayer* own = layers->CreateLayer(L"Doors");
    const MSTR set = FormatWide(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge %ls persist:false",
                                duplicate ? L"true" : L"false");
    // The option is set and read back through script, which also checks that the script calls
    // reach the layer manager the merge uses.
    ASSERT_TRUE(ExecuteMAXScriptScript(set.data(), 2));
    FPValue value;
    ASSERT_TRUE(ExecuteMAXScriptScript(L"LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge()", 2, FALSE, &value));
    EXPECT_EQ(value.i, duplicate ? 1 : 0);

    ASSERT_TRUE(Merge(file));
    INode* door = ip->GetINodeByName(L"Door");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(layers->GetLayer(L"Walls"), nullptr);
    // The scene's own Doors stays at the top in both rounds, though the file has Doors under
    // Walls.
    EXPECT_EQ(own->GetParentLayer(), nullptr);
    if (duplicate) {
      // The name Doors is taken by the scene's layer, so the merged one becomes Doors001 and keeps
      // its place under Walls.
      ILayer* copy = layers->GetLayer(L"Doors001");
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(door->GetLayer(), copy);
      EXPECT_EQ(copy->GetParentLayer(), layers->GetLayer(L"Walls"));
    } else {
      EXPECT_EQ(door->GetLayer(), own);
      EXPECT_EQ(layers->GetLayer(L"Doors001"), nullptr);
    }
  }
}

} // namespace
