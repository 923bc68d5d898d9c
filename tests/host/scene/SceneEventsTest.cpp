// Node events: batches delivered when the host is idle (never inside a hold),
// what each batch names, callbacks that unregister themselves, the script
// runner's idle step between expressions, and a callback that undoes the
// last operation from its selection event, as a guard against an unwanted
// assignment does.
#include "SceneFixture.h"
#include "scene/ISceneEventManager.h"
#include "scene/LayerManager.h"
#include "script/ExecuteMAXScript.h"
#include "script/ScriptEngine.h"
#include "script/ScriptGlobals.h"

namespace {

using NodeEventNamespace::NodeKey;

struct Event {
  std::wstring kind;
  std::vector<NodeKey> keys;
};

class RecordingCallback : public INodeEventCallback {
public:
  explicit RecordingCallback(std::vector<Event>& log) : log_(log) {}
  void Added(NodeKeyTab& nodes) override { Note(L"Added", nodes); }
  void Deleted(NodeKeyTab& nodes) override { Note(L"Deleted", nodes); }
  void SelectionChanged(NodeKeyTab& nodes) override {
    Note(L"SelectionChanged", nodes);
    if (onSelection) onSelection();
  }
  void GroupChanged(NodeKeyTab& nodes) override { Note(L"GroupChanged", nodes); }
  void LinkChanged(NodeKeyTab& nodes) override { Note(L"LinkChanged", nodes); }
  void LayerChanged(NodeKeyTab& nodes) override { Note(L"LayerChanged", nodes); }
  void NameChanged(NodeKeyTab& nodes) override { Note(L"NameChanged", nodes); }
  std::function<void()> onSelection;

private:
  void Note(const wchar_t* kind, NodeKeyTab& nodes) { log_.push_back({kind, std::vector<NodeKey>(nodes.begin(), nodes.end())}); }
  std::vector<Event>& log_;
};

class SceneEventsTest : public SceneTest {
protected:
  void TearDown() override {
    if (key) GetISceneEventManager()->UnRegisterCallback(key);
    SceneTest::TearDown();
  }
  // A callback the manager owns.
  RecordingCallback* Register() {
    auto* cb = new RecordingCallback(log);
    key = GetISceneEventManager()->RegisterCallback(cb, FALSE, 0, TRUE);
    return cb;
  }
  static NodeKey Key(INode* node) { return NodeEventNamespace::GetKeyByNode(node); }

  std::vector<Event> log;
  CallbackKey key = 0;
};

TEST_F(SceneEventsTest, EventsWaitForTheIdleStepAndComeInBatches) {
  Register();
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  ip->SelectNode(a);
  ip->SelectNode(b, 0);
  EXPECT_TRUE(log.empty()) << "nothing is delivered before the host is idle";

  DeliverSceneEvents();
  // The nodes were named after they were made.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, L"Added");
  EXPECT_EQ(log[0].keys, (std::vector<NodeKey>{Key(a), Key(b)}));
  EXPECT_EQ(log[1].kind, L"SelectionChanged");
  EXPECT_EQ(log[1].keys, (std::vector<NodeKey>{Key(a), Key(b)}));
  EXPECT_EQ(log[2].kind, L"NameChanged");
  EXPECT_EQ(NodeEventNamespace::GetNodeByKey(Key(a)), a);

  // Inside a hold nothing is delivered, whoever asks.
  log.clear();
  theHold.Begin();
  ip->DeleteNode(a);
  DeliverSceneEvents();
  EXPECT_TRUE(log.empty());
  theHold.Accept(L"Delete");
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, L"Deleted");
  EXPECT_EQ(NodeEventNamespace::GetNodeByKey(log[0].keys[0]), nullptr) << "a deleted node's key finds nothing";
  EXPECT_EQ(ip->GetSelNodeCount(), 1) << "a deleted node leaves the selection";

  // Re-selecting the selection is an event even when nothing changes, and
  // even when nothing is selected.
  log.clear();
  ip->ClearNodeSelection();
  DeliverSceneEvents();
  log.clear();
  ScriptEngine::Run(L"select selection");
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, L"SelectionChanged");
  EXPECT_TRUE(log[0].keys.empty());

  RecordingCallback polling(log);
  EXPECT_EQ(GetISceneEventManager()->RegisterCallback(&polling, TRUE), 0u) << "polling callbacks are not offered";
}

// Links, layers and names: one batch per kind, each node once, in the order
// of delivery; a node's later rename within the batch names it once.
TEST_F(SceneEventsTest, LinksLayersAndNamesComeAsTheirOwnKinds) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  INode* c = MakeNode(L"C");
  DeliverSceneEvents();
  Register();
  a->AttachChild(b);
  ILayer* layer = GetCOREInterface13()->GetLayerManager()->CreateLayer(L"L");
  layer->AddToLayer(c);
  c->SetName(L"C2");
  c->SetName(L"C3");
  b->SetName(L"B2");
  c->SetGroupMember(TRUE);
  ASSERT_TRUE(log.empty());
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, L"GroupChanged");
  EXPECT_EQ(log[1].kind, L"LinkChanged");
  EXPECT_EQ(log[1].keys, std::vector<NodeKey>{Key(b)});
  EXPECT_EQ(log[2].kind, L"LayerChanged");
  EXPECT_EQ(log[2].keys, std::vector<NodeKey>{Key(c)});
  EXPECT_EQ(log[3].kind, L"NameChanged");
  EXPECT_EQ(log[3].keys, (std::vector<NodeKey>{Key(c), Key(b)}));
}

// A delivery empties what was pending: a node named again after it is
// delivered again, once however often it is named, in the order first named;
// a node deleted after it was added is in both batches.
TEST_F(SceneEventsTest, ANodeNamedAgainAfterADeliveryComesAgain) {
  Register();
  INode* a = MakeNode(L"A");
  DeliverSceneEvents();
  log.clear();
  INode* b = MakeNode(L"B");
  for (int i = 0; i < 3; ++i) {
    b->SetName((L"B" + std::to_wstring(i)).c_str());
    a->SetName((L"A" + std::to_wstring(i)).c_str());
  }
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, L"Added");
  EXPECT_EQ(log[0].keys, std::vector<NodeKey>{Key(b)});
  EXPECT_EQ(log[1].kind, L"NameChanged");
  EXPECT_EQ(log[1].keys, (std::vector<NodeKey>{Key(b), Key(a)}));

  log.clear();
  a->SetName(L"A9");
  const NodeKey bKey = Key(b);
  ip->DeleteNode(b);
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, L"Deleted");
  EXPECT_EQ(log[0].keys, std::vector<NodeKey>{bKey});
  EXPECT_EQ(log[1].kind, L"NameChanged");
  EXPECT_EQ(log[1].keys, std::vector<NodeKey>{Key(a)});
}

// Callbacks share what the scene reports, each from where it joined: a
// node named before and after a callback registered reaches the earlier
// callback once and the later one for the later naming; after a delivery
// a node named again reaches both again.
TEST_F(SceneEventsTest, CallbacksGetWhatHappenedWhileTheyWereRegistered) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  DeliverSceneEvents();
  Register();
  a->SetName(L"A1");
  std::vector<Event> laterLog;
  const CallbackKey later = GetISceneEventManager()->RegisterCallback(new RecordingCallback(laterLog), FALSE, 0, TRUE);
  b->SetName(L"B1");
  a->SetName(L"A2");
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].keys, (std::vector<NodeKey>{Key(a), Key(b)}));
  ASSERT_EQ(laterLog.size(), 1u);
  EXPECT_EQ(laterLog[0].keys, (std::vector<NodeKey>{Key(b), Key(a)}));

  log.clear();
  laterLog.clear();
  a->SetName(L"A3");
  b->SetName(L"B2");
  a->SetName(L"A4");
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].keys, (std::vector<NodeKey>{Key(a), Key(b)}));
  ASSERT_EQ(laterLog.size(), 1u);
  EXPECT_EQ(laterLog[0].keys, (std::vector<NodeKey>{Key(a), Key(b)}));

  // A callback unregistered with events still pending takes nothing from
  // the others.
  a->SetName(L"A5");
  GetISceneEventManager()->UnRegisterCallback(later);
  log.clear();
  laterLog.clear();
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].keys, std::vector<NodeKey>{Key(a)});
  EXPECT_TRUE(laterLog.empty());
}

// During a delivery a callback unregisters a later one, registers a new one
// and names a node: the unregistered one hears nothing, the new one hears
// only the naming (in the same idle step), and the first hears it in the
// next round of that step.
TEST_F(SceneEventsTest, CallbacksComeAndGoDuringADelivery) {
  INode* a = MakeNode(L"A");
  DeliverSceneEvents();
  RecordingCallback* cb = Register();
  std::vector<Event> goneLog;
  std::vector<Event> newLog;
  CallbackKey gone = GetISceneEventManager()->RegisterCallback(new RecordingCallback(goneLog), FALSE, 0, TRUE);
  CallbackKey added = 0;
  cb->onSelection = [&] {
    GetISceneEventManager()->UnRegisterCallback(gone);
    added = GetISceneEventManager()->RegisterCallback(new RecordingCallback(newLog), FALSE, 0, TRUE);
    a->SetName(L"A1");
    cb->onSelection = nullptr;
  };
  ip->SelectNode(a);
  DeliverSceneEvents();
  EXPECT_TRUE(goneLog.empty());
  ASSERT_EQ(newLog.size(), 1u);
  EXPECT_EQ(newLog[0].kind, L"NameChanged");
  EXPECT_EQ(newLog[0].keys, std::vector<NodeKey>{Key(a)});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, L"SelectionChanged");
  EXPECT_EQ(log[1].kind, L"NameChanged");

  // Later events reach both that are left, and no more.
  log.clear();
  newLog.clear();
  ip->DeleteNode(a);
  DeliverSceneEvents();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, L"Deleted");
  ASSERT_EQ(newLog.size(), 1u);
  EXPECT_EQ(newLog[0].kind, L"Deleted");
  EXPECT_TRUE(goneLog.empty());
  GetISceneEventManager()->UnRegisterCallback(added);
}

TEST_F(SceneEventsTest, TheScriptRunnerGoesIdleBetweenExpressions) {
  RecordingCallback* cb = Register();
  cb->onSelection = [] { SetScriptGlobal(L"kvSeenSelection", true); };
  MakeNode(L"A");
  SetScriptGlobal(L"kvSeenSelection", false);
  EXPECT_EQ(ScriptEngine::Run(L"select $A\nkvSeenSelection", true).Repr(), L"true");
  SetScriptGlobal(L"kvSeenSelection", false);
  EXPECT_EQ(ScriptEngine::Run(L"select $A; kvSeenSelection").Repr(), L"false")
      << "other runs do not go idle on their own";
  RemoveScriptGlobal(L"kvSeenSelection");
}

TEST_F(SceneEventsTest, ACallbackMayUndoAndUnregisterItselfFromItsEvent) {
  ScriptEngine::Run(L"a = box name:\"A\" height:10; select a");
  RecordingCallback* cb = Register();
  std::vector<Event> otherLog;
  const CallbackKey otherKey = GetISceneEventManager()->RegisterCallback(new RecordingCallback(otherLog), FALSE, 0, TRUE);
  int calls = 0;
  cb->onSelection = [&] {
    ++calls;
    ExecuteMAXScriptScript(L"actionMan.executeAction 0 \"40015\";undo on select selection", 2);
    GetISceneEventManager()->UnRegisterCallback(key);
    key = 0;
  };

  // An assignment made as one undo step, then the selection re-selected
  // without undo: the callback takes the assignment back.
  ScriptEngine::Run(L"undo on ($A.height = 50)");
  ScriptEngine::Run(L"undo off select selection");
  DeliverSceneEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ScriptEngine::Run(L"$A.height").Repr(), L"10.0");
  EXPECT_EQ(key, 0u);
  // The other callback heard both re-selections in the same idle step, in
  // one batch; the unregistered one hears nothing more.
  ASSERT_EQ(otherLog.size(), 1u);
  EXPECT_EQ(otherLog[0].kind, L"SelectionChanged");
  ScriptEngine::Run(L"select $A");
  DeliverSceneEvents();
  EXPECT_EQ(calls, 1);
  GetISceneEventManager()->UnRegisterCallback(otherKey);
}

} // namespace

TEST_F(SceneEventsTest, ATabSelectsEachNodeOnceAndDeselectingKeepsTheRestInOrder) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  INode* c = MakeNode(L"C");
  INode* d = MakeNode(L"D");
  const auto selection = [&] {
    std::vector<INode*> nodes;
    for (int i = 0; i < ip->GetSelNodeCount(); ++i) nodes.push_back(ip->GetSelNode(i));
    return nodes;
  };
  ip->SelectNode(b);
  INodeTab tab;
  for (INode* node : {a, b, a, c}) tab.Append(1, &node);
  ip->SelectNodeTab(tab, TRUE);
  EXPECT_EQ(selection(), (std::vector<INode*>{b, a, c})) << "a node already selected or named twice is selected once";
  for (INode* node : {a, b, c}) EXPECT_TRUE(node->Selected());
  EXPECT_FALSE(d->Selected());

  theHold.Begin();
  INodeTab off;
  for (INode* node : {a, d, a}) off.Append(1, &node);
  ip->SelectNodeTab(off, FALSE);
  EXPECT_EQ(selection(), (std::vector<INode*>{b, c}));
  EXPECT_FALSE(a->Selected());
  INodeTab on;
  for (INode* node : {d, a}) on.Append(1, &node);
  ip->SelectNodeTab(on, TRUE);
  theHold.Accept(L"Select");
  EXPECT_EQ(selection(), (std::vector<INode*>{b, c, d, a}));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(selection(), (std::vector<INode*>{b, a, c}));
  for (INode* node : {a, b, c}) EXPECT_TRUE(node->Selected());
  EXPECT_FALSE(d->Selected());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(selection(), (std::vector<INode*>{b, c, d, a}));
  EXPECT_TRUE(d->Selected());
}
