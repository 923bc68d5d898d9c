// Saving a scene as plug-ins take part in it: the pre-save and post-save
// notifications around the real write (the post-save also when the write
// fails), and content parked under a hidden external-reference entry of the
// scene root, which the file does not get.
#include "SceneFileFixture.h"
#include "assets/IAssetManager.h"
#include "objects/BoxObject.h"
#include "scene/NamedSelSetManager.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace MaxSDK::AssetManagement;

namespace {

// What a plug-in does around a save: on the pre-save it parks one node under
// a hidden entry, on the post-save it brings it back and removes the entry.
// It also notes what the file on disk held at each moment.
struct Parker {
  std::wstring nodeName;
  INode* formerParent = nullptr;
  std::vector<std::string> seen; // per notification: "pre:<size>" / "post:<size>"
  std::wstring file;

  static std::string FileState(const std::wstring& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(path), ec);
    return ec ? "none" : std::to_string(size);
  }
  static void PreSave(void* param, NotifyInfo* info) {
    auto* self = static_cast<Parker*>(param);
    self->file = static_cast<const wchar_t*>(info->callParam);
    self->seen.push_back("pre:" + FileState(self->file));
    INode* root = GetCOREInterface()->GetRootNode();
    INode* node = GetCOREInterface()->GetINodeByName(self->nodeName.c_str());
    ASSERT_TRUE(root->AddNewXRefFile(IAssetManager::GetInstance()->GetAsset(L"PARK", kXRefAsset), FALSE, TRUE));
    self->formerParent = node->GetParentNode();
    root->GetXRefTree(root->GetXRefFileCount() - 1)->AttachChild(node, FALSE);
  }
  static void PostSave(void* param, NotifyInfo* info) {
    auto* self = static_cast<Parker*>(param);
    self->seen.push_back("post:" + FileState(static_cast<const wchar_t*>(info->callParam)));
    INode* root = GetCOREInterface()->GetRootNode();
    INode* tree = root->GetXRefTree(root->GetXRefFileCount() - 1);
    ASSERT_EQ(tree->NumberOfChildren(), 1);
    self->formerParent->AttachChild(tree->GetChildNode(0), FALSE);
    EXPECT_TRUE(root->DeleteXRefFile(root->GetXRefFileCount() - 1));
  }
};

class SceneSave : public SceneFileFixture {
protected:
  void SetUp() override {
    SceneFileFixture::SetUp();
    RegisterNotification(&Parker::PreSave, &parker, NOTIFY_FILE_PRE_SAVE);
    RegisterNotification(&Parker::PostSave, &parker, NOTIFY_FILE_POST_SAVE);
  }
  void TearDown() override {
    UnRegisterNotification(&Parker::PreSave, &parker, NOTIFY_FILE_PRE_SAVE);
    UnRegisterNotification(&Parker::PostSave, &parker, NOTIFY_FILE_POST_SAVE);
    SceneFileFixture::TearDown();
  }
  Parker parker;
};

TEST_F(SceneSave, ContentParkedUnderAnEntryIsNotWrittenAndComesBack) {
  INode* keep = MakeNode(L"Keep", new BoxObject(Point3(1.0f, 1.0f, 1.0f)));
  INode* parked = MakeNode(L"Parked", new BoxObject(Point3(2.0f, 2.0f, 2.0f)), keep);
  INode* parkedChild = MakeNode(L"ParkedChild", nullptr, parked);
  parker.nodeName = L"Parked";
  INamedSelectionSetManager::GetInstance()->AddNewNamedSelSet(Tab<INode*>{keep, parkedChild}, L"Both");
  const std::vector<std::wstring> before = Snapshot();

  GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
  // The handlers ran around the write: nothing on disk at the pre-save, the
  // whole file at the post-save.
  const std::string written = std::to_string(ReadBytes(Path("scene.kvs")).size());
  EXPECT_THAT(parker.seen, ElementsAre("pre:none", "post:" + written));
  EXPECT_EQ(Snapshot(), before) << "the scene after the save equals the scene before";
  EXPECT_EQ(GetCOREInterface()->GetRootNode()->GetXRefFileCount(), 0);
  EXPECT_EQ(INamedSelectionSetManager::GetInstance()->GetNamedSelSetItemCount(0), 2);

  // The file holds what was not parked, and nothing of the parked node: not
  // even as a member of a set.
  UnRegisterNotification(&Parker::PreSave, &parker, NOTIFY_FILE_PRE_SAVE);
  GetCOREInterface()->ResetScene();
  GetCOREInterface()->LoadFromFile(Path("scene.kvs").c_str());
  EXPECT_THAT(TopLevelNames(), ElementsAre(L"Keep"));
  EXPECT_EQ(TopLevel(0)->NumberOfChildren(), 0);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"ParkedChild"), nullptr);
  ASSERT_EQ(INamedSelectionSetManager::GetInstance()->GetNumNamedSelSets(), 1);
  EXPECT_EQ(INamedSelectionSetManager::GetInstance()->GetNamedSelSetItemCount(0), 1);
  INamedSelectionSetManager::GetInstance()->ResetNamedSelSets();
}

TEST_F(SceneSave, ThePostSaveComesAlsoWhenTheWriteFails) {
  MakeNode(L"Keep");
  MakeNode(L"Parked");
  parker.nodeName = L"Parked";
  const std::vector<std::wstring> before = Snapshot();
  const std::wstring bad = Path("no such folder/scene.kvs");
  try {
    GetCOREInterface()->SaveToFile(bad.c_str());
    FAIL() << "a save into a missing folder succeeded";
  } catch (const MAXException& e) {
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("Cannot write scene file"));
  }
  EXPECT_THAT(parker.seen, ElementsAre("pre:none", "post:none"));
  EXPECT_EQ(Snapshot(), before) << "the post-save handler put the parked node back";
}

TEST_F(SceneSave, EntriesBelongToTheSceneRootAndGoWithTheScene) {
  INode* root = GetCOREInterface()->GetRootNode();
  INode* node = MakeNode(L"N");
  const AssetUser file = IAssetManager::GetInstance()->GetAsset(L"other.kvs", kXRefAsset);
  EXPECT_FALSE(node->AddNewXRefFile(file, FALSE)) << "only the scene root has entries";
  EXPECT_FALSE(root->AddNewXRefFile(file, TRUE)) << "the stand-in loads no entry's file";
  EXPECT_FALSE(root->AddNewXRefFile(AssetUser(), FALSE));
  ASSERT_TRUE(root->AddNewXRefFile(file, FALSE));
  ASSERT_TRUE(root->AddNewXRefFile(file, FALSE, TRUE));
  ASSERT_EQ(root->GetXRefFileCount(), 2);
  EXPECT_EQ(root->GetXRefFile(1), file);
  EXPECT_EQ(root->GetXRefFlags(0), 0u);
  EXPECT_EQ(root->GetXRefFlags(1), XREF_HIDDEN);
  EXPECT_EQ(root->GetXRefTree(2), nullptr);
  // Scripts list every entry, hidden ones too.
  EXPECT_EQ(ScriptEngine::Run(L"xrefs.getXRefFileCount()").Repr(), L"2");
  EXPECT_EQ(ScriptEngine::Run(L"xrefs.getXRefFileName 2").Repr(), L"\"other.kvs\"");
  EXPECT_EQ(ScriptEngine::Run(L"xrefs.isXRefHidden 2").Repr(), L"true");
  EXPECT_EQ(ScriptEngine::Run(L"xrefs.isXRefHidden 1").Repr(), L"false");
  EXPECT_THROW(ScriptEngine::Run(L"xrefs.getXRefFileName 3"), ScriptError);

  // A node under an entry's tree is in the scene but not in its tree.
  INode* tree = root->GetXRefTree(0);
  EXPECT_TRUE(tree->IsRootNode());
  tree->AttachChild(node, FALSE);
  EXPECT_TRUE(node->IsInScene());
  EXPECT_TRUE(TopLevelNames().empty());
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"N"), nullptr);

  // Deleting the entry deletes its nodes through the scene.
  std::vector<int> codes;
  auto heard = [](void* param, NotifyInfo* info) { static_cast<std::vector<int>*>(param)->push_back(info->intcode); };
  RegisterNotification(heard, &codes, NOTIFY_SCENE_PRE_DELETED_NODE);
  MakeNode(L"Inner", nullptr, node);
  EXPECT_TRUE(root->DeleteXRefFile(0));
  UnRegisterNotification(heard, &codes, NOTIFY_SCENE_PRE_DELETED_NODE);
  EXPECT_EQ(codes.size(), 2u);
  EXPECT_EQ(root->GetXRefFileCount(), 1);
  EXPECT_FALSE(root->DeleteXRefFile(1));

  // A reset takes the rest.
  root->GetXRefTree(0)->AttachChild(MakeNode(L"Left"), FALSE);
  GetCOREInterface()->ResetScene();
  EXPECT_EQ(root->GetXRefFileCount(), 0);
}

// Saving chosen nodes: the same notifications as a scene save, the chosen
// nodes alone (with what they reference), and a failed save that leaves the
// file from before.
TEST_F(SceneSave, ChosenNodesAreSavedAloneAndAFailedSaveKeepsTheOldFile) {
  UnRegisterNotification(&Parker::PreSave, &parker, NOTIFY_FILE_PRE_SAVE);
  UnRegisterNotification(&Parker::PostSave, &parker, NOTIFY_FILE_POST_SAVE);
  INode* a = MakeNode(L"A", new BoxObject(Point3(1.0f, 2.0f, 3.0f)));
  INode* b = MakeNode(L"B", new BoxObject(Point3(4.0f, 5.0f, 6.0f)), a);
  INode* c = MakeNode(L"C");
  MakeNode(L"D", nullptr, c);
  auto* thing = new TestThing(5);
  c->ReplaceReference(INode::MTL_REF, thing);
  const std::vector<std::wstring> before = Snapshot();

  INodeTab chosen{c, nullptr, b, GetCOREInterface()->GetRootNode(), b};
  broadcasts.clear();
  GetCOREInterface()->SaveNodes(&chosen, Path("nodes.kvs").c_str());
  ASSERT_EQ(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts[0].code, NOTIFY_FILE_PRE_SAVE);
  EXPECT_EQ(broadcasts[1].code, NOTIFY_FILE_POST_SAVE);
  EXPECT_EQ(Snapshot(), before);
  const std::vector<BYTE> good = ReadBytes(Path("nodes.kvs"));

  // A save that fails while writing keeps the earlier file and still closes
  // with the post-save.
  thing->writeOutsideChunk = true;
  broadcasts.clear();
  INodeTab again{c};
  EXPECT_THROW(GetCOREInterface()->SaveNodes(&again, Path("nodes.kvs").c_str()), MAXException);
  ASSERT_EQ(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts[1].code, NOTIFY_FILE_POST_SAVE);
  EXPECT_EQ(ReadBytes(Path("nodes.kvs")), good);
  thing->writeOutsideChunk = false;

  // The file holds B (its parent was not chosen: top level) and C, not D.
  GetCOREInterface()->ResetScene();
  GetCOREInterface()->LoadFromFile(Path("nodes.kvs").c_str());
  EXPECT_THAT(TopLevelNames(), ElementsAre(L"B", L"C"));
  EXPECT_EQ(dynamic_cast<BoxObject*>(TopLevel(0)->GetObjectRef())->GetSize(), Point3(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(TopLevel(1)->NumberOfChildren(), 0);
  ASSERT_NE(ThingOf(TopLevel(1)), nullptr);
  EXPECT_EQ(ThingOf(TopLevel(1))->value, 5);
}

// No file holds a reference cycle. The reference system makes none, but a
// raw slot store can leave one: the writer then refuses before writing,
// naming the cycle, the file from before stays and the post-save comes.
TEST_F(SceneSave, AReferenceCycleIsNeverWrittenAndTheOldFileStays) {
  UnRegisterNotification(&Parker::PreSave, &parker, NOTIFY_FILE_PRE_SAVE);
  UnRegisterNotification(&Parker::PostSave, &parker, NOTIFY_FILE_POST_SAVE);
  INode* node = MakeNode(L"Keep");
  auto* first = new TestThing(1, 1);
  auto* second = new TestThing(2, 1);
  node->ReplaceReference(INode::MTL_REF, first);
  first->ReplaceReference(0, second);
  EXPECT_EQ(second->ReplaceReference(0, first), REF_FAIL) << "the reference system makes no cycle";
  GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
  const std::vector<BYTE> good = ReadBytes(Path("scene.kvs"));

  second->SetReference(0, first);
  broadcasts.clear();
  try {
    GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
    FAIL() << "a scene holding a reference cycle was saved";
  } catch (const MAXException& e) {
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("a reference cycle among the objects"));
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("(TestThing) -> "));
  }
  second->SetReference(0, nullptr);
  ASSERT_EQ(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts[1].code, NOTIFY_FILE_POST_SAVE);
  EXPECT_EQ(ReadBytes(Path("scene.kvs")), good);
}

} // namespace
