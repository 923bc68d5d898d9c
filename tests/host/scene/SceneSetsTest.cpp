// Scene-wide node lists beside the tree: named selection sets (the manager
// found by its Interface_ID, its broadcasts, members that follow deletion and
// undo, emptying when the scene goes, the `selectionSets` scripts) and render
// elements (the manager, the holder classes' published node lists, their
// undo and their chunks).
#include "SceneFixture.h"
#include "host/objects/ChunkRoundTrip.h"
#include "host/support/TestFolder.h"
#include "io/FileBytes.h"
#include "objects/LightObject.h"
#include "scene/NamedSelSetManager.h"
#include "scene/RenderElementHolders.h"
#include "script/CoreInterfaces.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

#include <algorithm>
#include <filesystem>

namespace {

// Adds a log of the set broadcasts to the scene fixture, and empties the two managers that outlive
// a test.
class SceneSetsTest : public SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (int code : kSetCodes) RegisterNotification(&SceneSetsTest::Heard, this, code);
  }
  void TearDown() override {
    // The listener goes first, so clearing the sets below is not logged. Sets and render elements
    // are emptied before the base class resets the scene, while the nodes they refer to still
    // exist.
    for (int code : kSetCodes) UnRegisterNotification(&SceneSetsTest::Heard, this, code);
    sets->ResetNamedSelSets();
    ip->GetCurRenderElementMgr()->RemoveAllRenderElements();
    std::filesystem::remove(file);
    SceneTest::TearDown();
  }

  static void Heard(void* param, NotifyInfo* info) {
    // The name is copied into a wstring here, so the log does not depend on the broadcaster's text
    // after the call.
    static_cast<SceneSetsTest*>(param)->heard.emplace_back(info->intcode, static_cast<const MCHAR*>(info->callParam));
  }
  // An index that names no set gives an empty list, because the manager clears the table before it
  // answers false.
  std::vector<INode*> Members(int set) {
    Tab<INode*> nodes;
    sets->GetNamedSelSetList(nodes, set);
    return std::vector<INode*>(nodes.begin(), nodes.end());
  }
  static std::wstring Printed(const std::wstring& script) { return ScriptEngine::Run(script.c_str()).Repr(); }

  static constexpr int kSetCodes[] = {NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_DELETED,
                                      NOTIFY_NAMED_SEL_SET_RENAMED};
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  std::vector<std::pair<int, std::wstring>> heard;
  std::filesystem::path file =
      TestFolder() /
      ("kv_sets_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
};

using HeardList = std::vector<std::pair<int, std::wstring>>;

TEST_F(SceneSetsTest, SetsByIndexWithMembersAndBroadcasts) {
  // Looking the manager up by its Interface_ID must give the same object as GetInstance.
  ASSERT_EQ(GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE), sets);
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  INode* c = MakeNode(L"C");

  // Five entries go in and two remain: the second a, the null and the root are dropped, and the
  // order of first appearance is kept.
  EXPECT_TRUE(sets->AddNewNamedSelSet({a, b, a, nullptr, Root()}, L"Front"));
  EXPECT_TRUE(sets->AddNewNamedSelSet({c}, L"Back"));
  EXPECT_FALSE(sets->AddNewNamedSelSet({c}, L"Front")) << "names are unique";
  EXPECT_FALSE(sets->AddNewNamedSelSet({c}, L""));
  ASSERT_EQ(sets->GetNumNamedSelSets(), 2);
  EXPECT_STREQ(sets->GetNamedSelSetName(1), L"Back");
  EXPECT_EQ(sets->FindNamedSelSet(L"Front"), 0);
  EXPECT_EQ(Members(0), (std::vector<INode*>{a, b})) << "each node once, no root, no null";
  EXPECT_EQ(sets->GetNamedSelSetItemCount(0), 2);
  EXPECT_EQ(sets->GetNamedSelSetItem(0, 1), b);
  EXPECT_EQ(sets->GetNamedSelSetItem(0, 2), nullptr);

  // New members under the same name are announced as NOTIFY_NAMED_SEL_SET_RENAMED with the
  // unchanged name, so a listener cannot tell this from a real rename by the code alone.
  EXPECT_TRUE(sets->ReplaceNamedSelSet({b, c}, 0));
  EXPECT_EQ(Members(0), (std::vector<INode*>{b, c}));
  EXPECT_TRUE(sets->SetNamedSelSetName(1, L"Rear"));
  // Refused because set 0 still has that name.
  EXPECT_FALSE(sets->SetNamedSelSetName(1, L"Front"));
  EXPECT_TRUE(sets->RemoveNamedSelSet(0));
  EXPECT_STREQ(sets->GetNamedSelSetName(0), L"Rear") << "later sets move up";

  // Starts with an entry in it, so the count of 0 shows that a failed call clears the table. Index
  // 1 is out of range now that one set is left.
  Tab<INode*> out{a};
  EXPECT_FALSE(sets->GetNamedSelSetList(out, 1));
  EXPECT_EQ(out.Count(), 0);
  EXPECT_FALSE(sets->ReplaceNamedSelSet({a}, 3));
  EXPECT_FALSE(sets->RemoveNamedSelSet(-1));
  EXPECT_EQ(sets->GetNamedSelSetName(5), nullptr);
  // Five changes, five broadcasts, in call order. A rename carries the new name, and the refused
  // calls above broadcast nothing.
  EXPECT_EQ(heard, (HeardList{{NOTIFY_NAMED_SEL_SET_CREATED, L"Front"},
                          {NOTIFY_NAMED_SEL_SET_CREATED, L"Back"},
                          {NOTIFY_NAMED_SEL_SET_RENAMED, L"Front"},
                          {NOTIFY_NAMED_SEL_SET_RENAMED, L"Rear"},
                          {NOTIFY_NAMED_SEL_SET_DELETED, L"Front"}}));
}

TEST_F(SceneSetsTest, DeletedNodesLeaveSetsUntilUndoBringsThemBack) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  sets->AddNewNamedSelSet({a, b}, L"Both");
  theHold.Begin();
  ip->DeleteNode(a);
  theHold.Accept(L"Delete");
  EXPECT_EQ(Members(0), (std::vector<INode*>{b}));
  ASSERT_TRUE(theHold.Undo());
  // The restored node is back in its old place ahead of b, not added at the end.
  EXPECT_EQ(Members(0), (std::vector<INode*>{a, b}));

  // Deleted outside a hold, the node is gone for good.
  ip->DeleteNode(b);
  EXPECT_EQ(Members(0), (std::vector<INode*>{a}));
  heard.clear();
  // A new node with the old name does not join: sets hold nodes, not names.
  MakeNode(L"B");
  EXPECT_EQ(Members(0), (std::vector<INode*>{a}));
  EXPECT_TRUE(heard.empty()) << "membership that lapses is no change of the set";
}

TEST_F(SceneSetsTest, SetsGoWithTheScene) {
  sets->AddNewNamedSelSet({MakeNode(L"A")}, L"One");
  // Saves a scene whose one set is "One", to be opened at the end of the test.
  ip->SaveToFile(file.wstring().c_str());
  // Sends the broadcast alone, without resetting the scene, to show that the manager empties
  // itself on hearing it.
  BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
  EXPECT_EQ(sets->GetNumNamedSelSets(), 0);

  sets->AddNewNamedSelSet({MakeNode(L"B")}, L"Two");
  // An open that fails once it began (a light whose list chunk is damaged)
  // leaves the scene, and its sets, as they were.
  std::filesystem::path broken = file;
  // A second file, so the good one stays intact. TearDown does not know of it, and the test
  // removes it itself.
  broken += ".broken";
  // The light is there to put into the file the list chunk that is damaged below.
  ip->CreateObjectNode(ip->CreateLightObject(OMNI_LIGHT));
  ip->SaveToFile(broken.wstring().c_str());
  FileContents bytes = ReadFileBytes(broken.wstring());
  const std::vector<BYTE> listChunk = {0x00, 0x01, 8, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  const auto at = std::search(bytes.begin(), bytes.end(), listChunk.begin(), listChunk.end());
  // The line below writes to offset 13, the last of the 14 bytes matched. Without a match it would
  // write past the end of the buffer, so the test must stop here.
  ASSERT_NE(at, bytes.end());
  *(at + 13) = 0x40;
  WriteFileBytes(broken.wstring(), bytes);
  EXPECT_THROW(ip->LoadFromFile(broken.wstring().c_str()), MAXException);
  std::filesystem::remove(broken);
  // "Two" is still there: the failed open neither cleared the sets nor added to them.
  EXPECT_EQ(sets->GetNumNamedSelSets(), 1);
  // The file's own sets replace the scene's.
  ip->LoadFromFile(file.wstring().c_str());
  // One set and not two, since "Two" went when the file's "One" came in.
  ASSERT_EQ(sets->GetNumNamedSelSets(), 1);
  EXPECT_STREQ(sets->GetNamedSelSetName(0), L"One");
  ASSERT_EQ(sets->GetNamedSelSetItemCount(0), 1);
  // Compared by name, because the opened file makes a node of its own.
  EXPECT_STREQ(sets->GetNamedSelSetItem(0, 0)->GetName(), L"A");
}

TEST_F(SceneSetsTest, ScriptsReadAndWriteSelectionSets) {
  Printed(L"box name:\"A\"; box name:\"B\"");
  EXPECT_EQ(Printed(L"selectionSets.count"), L"0");
  // Assigning to a name not yet in use creates the set; assigning to an existing position, as
  // further down, replaces its members.
  Printed(L"selectionSets[\"Pair\"] = #($A, $B)");
  Printed(L"selectionSets[\"Solo\"] = #($B)");
  EXPECT_EQ(Printed(L"selectionSets.count"), L"2");
  EXPECT_EQ(Printed(L"selectionSets[1]"), L"#($A, $B)");
  EXPECT_EQ(Printed(L"selectionSets[\"Solo\"]"), L"#($B)");
  EXPECT_EQ(Printed(L"selectionSets[\"None\"]"), L"undefined");
  EXPECT_EQ(Printed(L"getNamedSelSetName 2"), L"\"Solo\"");
  Printed(L"selectionSets[1] = #($B)");
  EXPECT_EQ(Printed(L"selectionSets[\"Pair\"]"), L"#($B)");
  // A position past the end cannot create a set, because there would be no name for it.
  EXPECT_THROW(Printed(L"selectionSets[7] = #($A)"), ScriptError);
  // The value must be nodes. No set "X" is made, as the broadcasts at the end show.
  EXPECT_THROW(Printed(L"selectionSets[\"X\"] = 3"), ScriptError);

  // deleteItem takes a name or a position. A set that does not exist answers false, and "Solo"
  // moves from position 2 to 1.
  EXPECT_EQ(Printed(L"deleteItem selectionSets \"Pair\""), L"true");
  EXPECT_EQ(Printed(L"deleteItem selectionSets 5"), L"false");
  EXPECT_EQ(Printed(L"getNamedSelSetName 1"), L"\"Solo\"");
  // On a plain array the same function removes by position and returns the array, not true or
  // false.
  EXPECT_EQ(Printed(L"deleteItem #(1, 2, 3) 2"), L"#(1, 3)");
  EXPECT_EQ(heard, (HeardList{{NOTIFY_NAMED_SEL_SET_CREATED, L"Pair"},
                          {NOTIFY_NAMED_SEL_SET_CREATED, L"Solo"},
                          {NOTIFY_NAMED_SEL_SET_RENAMED, L"Pair"},
                          {NOTIFY_NAMED_SEL_SET_DELETED, L"Pair"}}));
}

// ---- render elements

class RenderElementTest : public SceneSetsTest {
protected:
  // Reads a list through its published getter. The checks do not stop the test, so the type and
  // pointer are tested again before the table is read; a wrong result gives an empty list.
  static std::vector<INode*> List(FPInterface* fpi, FunctionID getter) {
    FPValue result;
    EXPECT_EQ(fpi->Invoke(getter, result), FPS_OK);
    EXPECT_EQ(result.type, TYPE_INODE_TAB);
    if (result.type != TYPE_INODE_TAB || !result.n_tab) return {};
    return std::vector<INode*>(result.n_tab->begin(), result.n_tab->end());
  }
  // Passes the nodes as the setter's single argument and returns the status for the caller to
  // check.
  static FPStatus Set(FPInterface* fpi, FunctionID setter, const Tab<INode*>& nodes) {
    FPValue arg;
    arg.LoadNodeTab(&nodes);
    FPParams params{arg};
    return fpi->Invoke(setter, &params);
  }
};

TEST_F(RenderElementTest, TheManagerHoldsTheScenesElements) {
  IRenderElementMgr* mgr = ip->GetCurRenderElementMgr();
  auto* a = new RenderElementHolderA();
  auto* b = new RenderElementHolderB();
  // Taken while b exists, because after its removal the pointer may no longer be used and only the
  // handle can tell whether it is alive.
  const AnimHandle bHandle = H(b);
  EXPECT_TRUE(mgr->AddRenderElement(a));
  EXPECT_TRUE(mgr->AddRenderElement(b));
  EXPECT_FALSE(mgr->AddRenderElement(a));
  EXPECT_FALSE(mgr->AddRenderElement(nullptr));
  ASSERT_EQ(mgr->NumRenderElements(), 2);
  EXPECT_EQ(mgr->GetRenderElement(1), b);
  EXPECT_EQ(mgr->GetRenderElement(2), nullptr);
  EXPECT_EQ(b->SuperClassID(), RENDER_ELEMENT_CLASS_ID);

  EXPECT_TRUE(mgr->RemoveRenderElement(b));
  EXPECT_FALSE(Alive(bHandle)) << "an element nothing else holds goes";
  EXPECT_EQ(mgr->GetRenderElement(0), a);
  // The manager drops its elements on this broadcast too, with no call to remove them.
  BroadcastNotification(NOTIFY_SYSTEM_POST_NEW);
  EXPECT_EQ(mgr->NumRenderElements(), 0);
}

TEST_F(RenderElementTest, HoldersPublishTheirNodeLists) {
  INode* n1 = MakeNode(L"N1");
  INode* n2 = MakeNode(L"N2");
  INode* n3 = MakeNode(L"N3");
  RenderElementHolder* holders[] = {new RenderElementHolderA(), new RenderElementHolderB(),
                                    new RenderElementHolderC()};
  // In the same order as the holders, since the loop pairs them by index.
  const Interface_ID ids[] = {RENDER_ELEMENT_HOLDER_A_INTERFACE, RENDER_ELEMENT_HOLDER_B_INTERFACE,
                              RENDER_ELEMENT_HOLDER_C_INTERFACE};
  for (int h = 0; h < 3; ++h) {
    ip->GetCurRenderElementMgr()->AddRenderElement(holders[h]);
    auto* fpi = dynamic_cast<FPInterface*>(holders[h]->GetInterface(ids[h]));
    ASSERT_NE(fpi, nullptr);
    // The getter of list n has id 4n and its setter 4n + 1, so list 0 uses 0 and 1.
    EXPECT_EQ(Set(fpi, 1, {n1, n2}), FPS_OK);
    EXPECT_EQ(List(fpi, 0), (std::vector<INode*>{n1, n2}));
    // Only A has lists 1 and 2 (ids 4/5 and 8/9).
    FPValue ignored;
    EXPECT_EQ(fpi->Invoke(4, ignored), h == 0 ? FPS_OK : FPS_NO_SUCH_FUNCTION);
    // Id 2 lies between two lists' pairs and names no function in any holder.
    EXPECT_EQ(fpi->Invoke(2, ignored), FPS_NO_SUCH_FUNCTION);
  }
  FPInterface* a = dynamic_cast<FPInterface*>(holders[0]->GetInterface(ids[0]));
  EXPECT_EQ(Set(a, 9, {n3}), FPS_OK);
  EXPECT_EQ(List(a, 8), (std::vector<INode*>{n3}));
  EXPECT_EQ(List(a, 4), (std::vector<INode*>{}));
  // The references are the entries of all lists together: two in list 0, none in list 1, one in
  // list 2.
  EXPECT_EQ(holders[0]->NumRefs(), 3);

  // A deleted node reads as a null entry; a setter call is undoable.
  ip->DeleteNode(n1);
  // The entry stays as null, so n2 keeps its position. A named selection set differs here, since a
  // deleted node drops out of its list.
  EXPECT_EQ(List(a, 0), (std::vector<INode*>{nullptr, n2}));
  theHold.Begin();
  EXPECT_EQ(Set(a, 1, {n3}), FPS_OK);
  theHold.Accept(L"Set list");
  ASSERT_TRUE(theHold.Undo());
  // Undo brings back the list as it was just before the setter call, null entry included.
  EXPECT_EQ(List(a, 0), (std::vector<INode*>{nullptr, n2}));

  // The lists' sizes and flags travel in the holder's chunks.
  RenderElementHolderA loaded;
  ASSERT_EQ(LoadChunks(loaded, SaveChunks(*holders[0])), IO_OK);
  // The deleted node's null entry is counted and saved like the others, so the loaded holder again
  // has 2 + 0 + 1 = 3 references.
  EXPECT_EQ(loaded.GetNodeList(0)->Count(), 2);
  EXPECT_EQ(loaded.GetNodeList(1)->Count(), 0);
  EXPECT_EQ(loaded.GetNodeList(2)->Count(), 1);
  EXPECT_EQ(loaded.NumRefs(), 3);
}

} // namespace
