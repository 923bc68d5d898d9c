// The scene notification handlers end to end: the host's own broadcasts
// (renames, links, layer and property changes, deletions, selection-set
// changes, renders, resets and opens) reach the records of a loaded
// reference through the plug-in's private messages.
#include "LoadFixture.h"

#include "entry/PluginEntry.h"
#include "helper/BatchBracket.h"
#include "helper/BatchSelectionSets.h"
#include "helper/HelperLists.h"
#include "helper/ReloadReference.h"
#include "helper/SceneNotificationCalls.h"
#include "helper/SceneNotifications.h"
#include "noderef/RefNodeMessages.h"
#include "noderef/RefNodeOverride.h"
#include "refs/ReferenceMaker.h"
#include "scene/ISceneEventManager.h"
#include "scene/NamedSelSetManager.h"
#include "util/SessionFlags.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::wstring>;

// Whether (proc, code) is registered: the host refuses a second registration.
bool IsRegistered(NOTIFYPROC proc, int code) {
  if (!RegisterNotification(proc, nullptr, code)) return true;
  UnRegisterNotification(proc, nullptr, code);
  return false;
}

// The whole process-wide set.
const std::vector<std::pair<NOTIFYPROC, int>> kSceneSet = {
    {PreSaveCallback, 13},
    {PostSaveCallback, 14},
    {SceneResetCallback, 9},
    {SceneResetCallback, 5},
    {SceneResetCallback, 7},
    {NodeLinkedCallback, 59},
    {NodeLayerChangedCallback, 150},
    {NodeDisplayPropsChangedCallback, 199},
    {NodeRenderPropsChangedCallback, 197},
    {NodeUserPropsChangedCallback, 132},
    {NodeBonePropsChangedCallback, 130},
    {NodeCreatedCallback, 64},
    {NodePreDeleteCallback, 68},
    {NodeRenamedCallback, 153},
    {PreObjectXRefMergeCallback, 103},
    {PostObjectXRefMergeCallback, 104},
    {PreModifierChangeCallback, 113},
    {PreModifierChangeCallback, 115},
    {PostModifierChangeCallback, 114},
    {PostModifierChangeCallback, 116},
    {PreRenderCallback, 20},
    {PostRenderCallback, 21},
    {RefreshManagerCallback, 267},
    {HostEvent213Callback, 213},
    {HostEvent213Callback, 214},
    {NamedSelSetsChangedCallback, 184},
    {NamedSelSetsChangedCallback, 185},
    {NamedSelSetsChangedCallback, 188},
    {PostOpenSelSetsCallback, 10},
};

int RegisteredCount() {
  int n = 0;
  for (const auto& [proc, code] : kSceneSet) n += IsRegistered(proc, code) ? 1 : 0;
  return n;
}

// A maker that records the messages its target's dependents are told.
class MessageWatcher : public ReferenceMaker {
public:
  explicit MessageWatcher(ReferenceTarget* target) { ReplaceReference(0, target); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message, BOOL) override {
    messages.emplace_back(message, partID);
    return REF_SUCCEED;
  }
  std::vector<std::pair<RefMessage, PartID>> messages;

private:
  RefTargetHandle target_ = nullptr;
};

bool RefersTo(ReferenceMaker* maker, ReferenceTarget* target) {
  for (int i = 0; i < maker->NumRefs(); ++i)
    if (maker->GetReference(i) == target) return true;
  return false;
}

Names NamesToDelete(KelvaronsHelper* helper) {
  Names names;
  for (int i = 0; i < helper->NodesToDelete.Count(); ++i) names.push_back(helper->NodesToDelete[i]->data());
  return names;
}

int LiveRecords(KelvaronsHelper* helper) {
  int n = 0;
  for (int i = 0; i < helper->refNodes.Count(); ++i) n += helper->refNodes[i] ? 1 : 0;
  return n;
}

} // namespace

class SceneNotificationsTest : public LoadFixture {
protected:
  // The plug-in initialised as the host does it.
  void SetUp() override {
    ASSERT_EQ(LibInitialize(), TRUE);
    LoadFixture::SetUp();
  }
  // The source scene loaded as one reference (see LoadFixture.h).
  KelvaronsHelper* LoadSource() {
    KelvaronsHelper* helper = NewHelper(SaveSource());
    EXPECT_TRUE(LoadReference(helper));
    theHold.ClearUndoBuffer();
    return helper;
  }
  static RefNode* RecordOf(const MCHAR* name) { return FindRefNode(Node(name)); }
  static bool Overridden(const MCHAR* name, DWORD bit) {
    RefNode* record = RecordOf(name);
    return record && record->TestOverrideFlag(bit) != 0;
  }
};

TEST_F(SceneNotificationsTest, FirstHelperRegistersTheSetOnceAndSceneChangesUnregisterIt) {
  // The fixture's reset left nothing registered.
  EXPECT_FALSE(AreSceneNotificationsRegistered());
  EXPECT_EQ(RegisteredCount(), 0);

  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  EXPECT_TRUE(AreSceneNotificationsRegistered());
  EXPECT_EQ(RegisteredCount(), static_cast<int>(kSceneSet.size()));
  // A second helper registers nothing more; a merge (a pre-open of another
  // file type) resets nothing.
  NewHelper(source, L"Second_Ref");
  ASSERT_TRUE(LoadReference(helper));
  EXPECT_TRUE(AreSceneNotificationsRegistered());
  EXPECT_EQ(RegisteredCount(), static_cast<int>(kSceneSet.size()));

  // Reset: every handler of the set goes, the state is idle, no batch stays
  // open; the helpers' own layer handlers are not part of the set.
  BatchBracket::PreProcess();
  GetCOREInterface()->FileReset(TRUE);
  EXPECT_FALSE(AreSceneNotificationsRegistered());
  EXPECT_EQ(RegisteredCount(), 0);
  EXPECT_FALSE(BatchBracket::IsOpen());

  // A new scene does the same.
  NewHelper(source);
  EXPECT_EQ(RegisteredCount(), static_cast<int>(kSceneSet.size()));
  SetOperationState(Loading);
  GetCOREInterface()->FileNew();
  EXPECT_EQ(RegisteredCount(), 0);
  EXPECT_EQ(GetOperationState(), Idle);

  // Opening a scene file drops the set; the helper the file brings registers
  // it again.
  NewHelper(source);
  const std::wstring scene = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(scene.c_str());
  GetCOREInterface()->LoadFromFile(scene.c_str());
  EXPECT_TRUE(AreSceneNotificationsRegistered());
  EXPECT_EQ(RegisteredCount(), static_cast<int>(kSceneSet.size()));

  // The plug-in's shutdown leaves nothing of the set in the host's table.
  EXPECT_EQ(LibShutdown(), TRUE);
  EXPECT_EQ(RegisteredCount(), 0);
  EXPECT_FALSE(AreSceneNotificationsRegistered());
}

TEST_F(SceneNotificationsTest, RenameIsLearnedOnlyWhileIdle) {
  LoadSource();
  Node(L"Ground")->SetName(L"Floor");
  EXPECT_TRUE(Overridden(L"Floor", OverrideName));

  SetOperationState(Loading);
  Node(L"Wall")->SetName(L"Partition");
  SetOperationState(Idle);
  EXPECT_FALSE(Overridden(L"Partition", OverrideName));
}

TEST_F(SceneNotificationsTest, LinkingTellsTheChildAndItsMergedParent) {
  LoadSource();
  // A local node linked under a merged node is the merged node's local child.
  INode* lamp = Box(L"Lamp");
  Node(L"House")->AttachChild(lamp);
  EXPECT_TRUE(Overridden(L"House", OverrideChildren));
  EXPECT_TRUE(RefersTo(RecordOf(L"House"), lamp));

  // A merged node linked to the scene root learns its new parent; the root
  // is told nothing.
  MessageWatcher rootWatcher(GetCOREInterface()->GetRootNode());
  Node(L"Door")->Detach(0);
  EXPECT_TRUE(Overridden(L"Door", OverrideParent));
  for (const auto& [message, part] : rootWatcher.messages) EXPECT_NE(message, REFMSG_KV_CHILD_LINKED);

  // Linked elsewhere, the lamp is no local child of the house any more.
  Node(L"Ground")->AttachChild(lamp);
  EXPECT_FALSE(RefersTo(RecordOf(L"House"), lamp));
  EXPECT_TRUE(RefersTo(RecordOf(L"Ground"), lamp));
}

TEST_F(SceneNotificationsTest, LayerPropertyAndGroupChangesReachTheRecords) {
  LoadSource();
  ILayer* local = GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Local");
  local->AddToLayer(Node(L"Ground"));
  EXPECT_TRUE(Overridden(L"Ground", OverrideLayer));

  // Each property change reaches the record only through the host's
  // notification of its kind.
  struct Case {
    const MCHAR* node;
    void (*change)(INode*);
    DWORD bit;
  };
  const Case cases[] = {
      {L"House", [](INode* n) { n->SetUserPropString(L"owner", L"me"); }, OverridePropsUser},
      {L"Wall", [](INode* n) { n->SetBoneNodeOnOff(TRUE, 0); }, OverridePropsBone},
      {L"Door", [](INode* n) { n->BoxMode(TRUE); }, OverridePropsDisplay},
      {L"Ground", [](INode* n) { n->SetRenderable(FALSE); }, OverridePropsRender},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Overridden(c.node, c.bit)) << WStr(c.node).ToUTF8();
    c.change(Node(c.node));
    EXPECT_TRUE(Overridden(c.node, c.bit)) << WStr(c.node).ToUTF8();
  }

  // Group changes come as node events, delivered when the host is idle.
  Node(L"Wall")->SetGroupMember(TRUE);
  EXPECT_FALSE(Overridden(L"Wall", OverrideGrouping));
  DeliverSceneEvents();
  EXPECT_TRUE(Overridden(L"Wall", OverrideGrouping));
}

TEST_F(SceneNotificationsTest, DeletingMergedNodesDropsTheirRecordsAndRemembersTheNames) {
  KelvaronsHelper* helper = LoadSource();
  ASSERT_EQ(LiveRecords(helper), 4);

  // A handler told of Ground's coming deletion deletes Door first (a nested
  // deletion); both records go, and the helper keeps both names.
  auto deleteDoorToo = [](void*, NotifyInfo* info) {
    auto* node = static_cast<INode*>(info->callParam);
    if (MSTR(node->GetName()) == L"Ground")
      if (INode* door = GetCOREInterface()->GetINodeByName(L"Door")) GetCOREInterface()->DeleteNode(door);
  };
  RegisterNotification(deleteDoorToo, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  theHold.Begin();
  GetCOREInterface()->DeleteNode(Node(L"Ground"));
  theHold.Accept(L"Delete");
  UnRegisterNotification(deleteDoorToo, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);

  EXPECT_EQ(Node(L"Ground"), nullptr);
  EXPECT_EQ(Node(L"Door"), nullptr);
  EXPECT_EQ(LiveRecords(helper), 2);
  EXPECT_EQ(NamesToDelete(helper), (Names{L"Door", L"Ground"}));

  // Undo brings the nodes, their records and the names back as they were.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_NE(RecordOf(L"Ground"), nullptr);
  EXPECT_NE(RecordOf(L"Door"), nullptr);
  EXPECT_EQ(LiveRecords(helper), 4);
  EXPECT_TRUE(NamesToDelete(helper).empty());

  // Without a hold the record is freed at once.
  GetCOREInterface()->DeleteNode(Node(L"House"));
  EXPECT_EQ(LiveRecords(helper), 3);
  EXPECT_EQ(NamesToDelete(helper), (Names{L"House"}));

  // A name leaving the list (a node adopted under it) comes back on undo.
  theHold.Begin();
  helper->RemoveNameToDelete(L"House");
  theHold.Accept(L"Adopt");
  EXPECT_TRUE(NamesToDelete(helper).empty());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(NamesToDelete(helper), (Names{L"House"}));

  // The plug-in's own deletions remember nothing.
  SetOperationState(Unloading);
  GetCOREInterface()->DeleteNode(Node(L"Ground"));
  SetOperationState(Idle);
  EXPECT_EQ(LiveRecords(helper), 3);
  EXPECT_EQ(NamesToDelete(helper), (Names{L"House"}));
}

TEST_F(SceneNotificationsTest, HelperNodesAreFrozenAndTheirDeletionClearsTheUndoBuffer) {
  KelvaronsHelper* helper = LoadSource();
  INode* helperNode = Node(L"House_Ref");
  EXPECT_TRUE(helperNode->IsFrozen());

  auto undoableRename = [](const MCHAR* from, const MCHAR* to) {
    theHold.Begin();
    GetCOREInterface()->GetINodeByName(from)->SetName(to);
    theHold.Accept(L"Rename");
  };
  // While all references are removed, the deletion leaves no follow-up
  // behind: a later deletion keeps the buffer.
  KelvaronsHelper* second = NewHelper(PathOf("none.kvs"), L"Second_Ref");
  (void)second;
  Box(L"Shed");
  SetRemovingReferences(TRUE);
  GetCOREInterface()->DeleteNode(Node(L"Second_Ref"));
  SetRemovingReferences(FALSE);
  undoableRename(L"Shed", L"Barn");
  GetCOREInterface()->DeleteNode(Box(L"Scrap"));
  EXPECT_EQ(theHold.UndoCount(), 1);

  // A user's deletion of a helper node clears it once the node is gone.
  GetCOREInterface()->DeleteNode(helperNode);
  EXPECT_EQ(theHold.UndoCount(), 0);
  (void)helper;

  // The follow-up ran once: later deletions keep the buffer.
  undoableRename(L"Barn", L"Shed");
  GetCOREInterface()->DeleteNode(Box(L"Scrap"));
  EXPECT_EQ(theHold.UndoCount(), 1);
}

// Undo and redo of a step that makes or deletes nodes announce them as a real
// creation or deletion does, and the handlers do nothing then: each replay
// gives back exactly what the step left before or after it, whether the step
// deleted a merged node (its record and remembered name), a rig root (the rig
// taken along) or a helper node (dismissed, the undo buffer cleared), made a
// helper node (frozen) or a node it deleted again; and the user's later step
// stays to be redone.
TEST_F(SceneNotificationsTest, UndoAndRedoOfNodesMadeAndDeletedGiveBackWhatTheHandlersDid) {
  const std::wstring source = SaveSource();
  {
    // Ground is a rig node whose root is House.
    GetCOREInterface()->LoadFromFile(source.c_str());
    Node(L"Ground")->SetTMController(new RigTransformControl(Node(L"House"), Matrix3()));
    GetCOREInterface()->SaveToFile(source.c_str());
    ResetAll();
  }
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  // A second reference's helper node, which the user unfroze.
  NewHelper(PathOf("none.kvs"), L"Spare_Ref");
  Node(L"Spare_Ref")->Freeze(FALSE);
  theHold.ClearUndoBuffer();
  // A later step of the user's, whose undo and redo must outlive the replays.
  INode* marker = Box(L"Marker");
  auto laterStep = [&] {
    theHold.Begin();
    marker->SetWireColor(marker->GetWireColor() + 1);
    theHold.Accept(L"Later");
  };

  // The scene as a user sees it: each node (frozen, tracked by a record) and
  // the names the reference deletes again at its next load.
  auto capture = [&] {
    std::vector<std::wstring> lines;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      if (node == marker) return true;
      lines.push_back(std::wstring(node->GetName()) + (node->IsFrozen() ? L" frozen" : L"") +
                      (FindRefNode(node) ? L" tracked" : L""));
      return true;
    });
    // Reached through its node: a dismissed reference's helper is gone.
    if (INode* helperNode = Node(L"House_Ref"))
      if (auto* live = dynamic_cast<KelvaronsHelper*>(helperNode->GetObjectRef()))
        for (const std::wstring& name : NamesToDelete(live)) lines.push_back(L"to delete " + name);
    return lines;
  };
  struct Row {
    const char* name;
    std::function<void()> step;
    // A deleted helper node dismisses its reference, which clears the undo
    // buffer: the step is then not undoable at all, never half undone.
    bool dismisses = false;
  };
  const Row rows[] = {
      {"a merged node deleted", [] { GetCOREInterface()->DeleteNode(Node(L"Door")); }},
      {"a merged rig root deleted, its rig along", [] { GetCOREInterface()->DeleteNode(Node(L"House")); }},
      {"a helper node made", [&] { NewHelper(PathOf("none.kvs"), L"Second_Ref"); }},
      {"a node made and deleted again", [] { GetCOREInterface()->DeleteNode(Box(L"Temporary")); }},
      {"a local node made under a merged one", [] { Box(L"Lamp", Node(L"Wall")); }},
      {"an unfrozen helper node deleted", [] { GetCOREInterface()->DeleteNode(Node(L"Spare_Ref")); }, true},
      {"the reference's helper node deleted", [] { GetCOREInterface()->DeleteNode(Node(L"House_Ref")); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::wstring> before = capture();
    theHold.Begin();
    row.step();
    theHold.Accept(L"Step");
    const std::vector<std::wstring> after = capture();
    laterStep();
    if (row.dismisses) {
      ASSERT_TRUE(theHold.Undo());
      EXPECT_FALSE(theHold.Undo()) << "nothing before the later step is left to undo";
      EXPECT_EQ(capture(), after);
      ASSERT_TRUE(theHold.Redo());
      continue;
    }
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first round" : "second round");
      ASSERT_TRUE(theHold.Undo());
      ASSERT_TRUE(theHold.Undo());
      EXPECT_EQ(capture(), before) << "undo";
      ASSERT_TRUE(theHold.Redo());
      EXPECT_EQ(capture(), after) << "redo";
      EXPECT_EQ(theHold.RedoCount(), 1) << "the later step is still there to redo";
      ASSERT_TRUE(theHold.Redo());
    }
    ASSERT_TRUE(theHold.Undo());
    ASSERT_TRUE(theHold.Undo());
  }
  EXPECT_EQ(the_listener->Text().find(L"Error"), std::wstring::npos) << WStr(the_listener->Text()).ToUTF8();
}

TEST_F(SceneNotificationsTest, OneChangeThatRemovesSeveralSetsKeepsTheOtherIndicesRight) {
  KelvaronsHelper* helper = LoadSource();
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  auto makeSet = [&](const MCHAR* name, std::initializer_list<const MCHAR*> members) {
    Tab<INode*> nodes;
    for (const MCHAR* member : members) nodes.Append(Node(member));
    ASSERT_TRUE(sets->AddNewNamedSelSet(nodes, name));
  };
  makeSet(L"A", {L"House"});
  makeSet(L"B", {L"Wall"});
  makeSet(L"C", {L"Wall", L"Door"});
  makeSet(L"D", {L"House", L"Door"});
  makeSet(L"E", {L"Ground"});

  // The records learn their sets and are unloaded, as an unload leaves them:
  // a removed set must then leave their lists.
  PushSelectionSetsToRefNodes();
  SetOperationState(Unloading);
  for (int i = 0; i < helper->refNodes.Count(); ++i) helper->refNodes[i]->Collect();
  SetOperationState(Idle);
  ASSERT_EQ(RecordOf(L"Door")->GetSelectionSets().Count(), 2);

  // B goes while sync is off (as while a batch restores sets); the next
  // change, C's removal, finds both missing.
  SetSelectionSetSyncEnabled(FALSE);
  sets->RemoveNamedSelSet(sets->FindNamedSelSet(L"B"));
  SetSelectionSetSyncEnabled(TRUE);
  sets->RemoveNamedSelSet(sets->FindNamedSelSet(L"C"));

  auto setsOf = [](const MCHAR* name) {
    std::vector<int> indices;
    const Tab<int>& list = RecordOf(name)->GetSelectionSets();
    for (int i = 0; i < list.Count(); ++i) indices.push_back(list[i]);
    return indices;
  };
  // Now A 0, D 1, E 2.
  EXPECT_EQ(setsOf(L"House"), (std::vector<int>{0, 1}));
  EXPECT_TRUE(setsOf(L"Wall").empty());
  EXPECT_EQ(setsOf(L"Door"), (std::vector<int>{1}));
  EXPECT_EQ(setsOf(L"Ground"), (std::vector<int>{2}));

  // Deleting the last set leaves the others' indices as they are; a rename
  // removes nothing.
  sets->SetNamedSelSetName(sets->FindNamedSelSet(L"A"), L"Front");
  sets->RemoveNamedSelSet(sets->FindNamedSelSet(L"E"));
  EXPECT_EQ(setsOf(L"House"), (std::vector<int>{0, 1}));
  EXPECT_EQ(setsOf(L"Door"), (std::vector<int>{1}));
  EXPECT_TRUE(setsOf(L"Ground").empty());
}

TEST_F(SceneNotificationsTest, SetsOfAnOpenedSceneAreCachedAtTheOpen) {
  KelvaronsHelper* helper = LoadSource();
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  Tab<INode*> nodes;
  nodes.Append(Node(L"Wall"));
  sets->AddNewNamedSelSet(nodes, L"Walls");
  nodes.ZeroCount();
  nodes.Append(Node(L"Door"));
  sets->AddNewNamedSelSet(nodes, L"Doors");
  PushSelectionSetsToRefNodes();
  (void)helper;
  const std::wstring scene = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(scene.c_str());
  // The records as the file gives them, without the load that follows an
  // open.
  SetLoadedHelpersHandler(nullptr);
  GetCOREInterface()->LoadFromFile(scene.c_str());
  SetLoadedHelpersHandler(ReloadLoadedHelpers);
  ASSERT_EQ(sets->GetNumNamedSelSets(), 2);
  const Tab<KelvaronsHelper*>& helpers = GetHelperList();
  ASSERT_EQ(helpers.Count(), 1);
  RefNode* door = nullptr;
  for (int i = 0; i < helpers[0]->refNodes.Count(); ++i)
    if (helpers[0]->refNodes[i] && helpers[0]->refNodes[i]->GetRecordName() == L"Door") door = helpers[0]->refNodes[i];
  ASSERT_NE(door, nullptr);
  SetOperationState(Unloading);
  door->Collect();
  SetOperationState(Idle);
  ASSERT_EQ(door->GetSelectionSets().Count(), 1);
  ASSERT_EQ(door->GetSelectionSets()[0], 1);

  // The first set of the opened scene goes: the cache made at the open knows
  // which one it was.
  sets->RemoveNamedSelSet(0);
  ASSERT_EQ(door->GetSelectionSets().Count(), 1);
  EXPECT_EQ(door->GetSelectionSets()[0], 0);
}

TEST_F(SceneNotificationsTest, HostEventsReachTheDependentsOfTheirAnimatable) {
  LoadSource();
  INode* wall = Node(L"Wall");
  MessageWatcher watcher(wall);
  struct EventRecord {
    Animatable* anim;
  } record{wall};

  for (int code : {NOTIFY_HOST_EVENT_213, NOTIFY_HOST_EVENT_214}) {
    watcher.messages.clear();
    BroadcastNotification(code, &record);
    ASSERT_EQ(watcher.messages.size(), 1u);
    EXPECT_EQ(watcher.messages[0].first, REFMSG_KV_HOST_EVENT);
    EXPECT_EQ(watcher.messages[0].second, static_cast<PartID>(code));
  }

  // Nothing while an operation runs or the record names nothing.
  watcher.messages.clear();
  SetOperationState(Loading);
  BroadcastNotification(NOTIFY_HOST_EVENT_213, &record);
  SetOperationState(Idle);
  EventRecord empty{nullptr};
  BroadcastNotification(NOTIFY_HOST_EVENT_213, &empty);
  EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(SceneNotificationsTest, RenderModifierAndObjectMergeEventsSwitchTheirFlags) {
  LoadSource();
  // Seen by handlers registered after the plug-in's, inside the event.
  static std::vector<std::pair<int, BOOL>> seen;
  seen.clear();
  auto probe = [](void*, NotifyInfo* info) {
    const BOOL on = info->intcode == NOTIFY_PRE_RENDER || info->intcode == NOTIFY_POST_RENDER
                        ? IsRendering()
                        : IsModifierOperationActive();
    seen.emplace_back(info->intcode, on);
  };
  const int codes[] = {NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER, NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_ADDED};
  for (int code : codes) RegisterNotification(probe, nullptr, code);
  GetCOREInterface()->QuickRender();
  GetCOREInterface()->AddModifier(*Node(L"Ground"), *new BendModifier());
  for (int code : codes) UnRegisterNotification(probe, nullptr, code);
  EXPECT_EQ(seen, (std::vector<std::pair<int, BOOL>>{{NOTIFY_PRE_RENDER, TRUE},
                                                     {NOTIFY_POST_RENDER, FALSE},
                                                     {NOTIFY_PRE_MODIFIER_ADDED, TRUE},
                                                     {NOTIFY_POST_MODIFIER_ADDED, FALSE}}));

  const int before = GetObjectXRefMergeCount();
  BroadcastNotification(NOTIFY_PRE_OBJECT_XREF_MERGE);
  EXPECT_EQ(GetObjectXRefMergeCount(), before + 1);
  BroadcastNotification(NOTIFY_POST_OBJECT_XREF_MERGE);
  EXPECT_EQ(GetObjectXRefMergeCount(), before);
}
