// Nodes made and deleted inside a hold: undo and redo take them out and bring
// them back with the notifications a real deletion and creation send, a node
// made and deleted in one step leaves nothing behind either way, and records
// of a node deleted for good since do nothing.
#include "SceneFixture.h"
#include "core/MaxException.h"
#include "io/HostLog.h"

#include <algorithm>
#include <functional>

namespace {

// Drives creation and deletion steps through theHold and checks three things after each: the
// notifications sent, whether the node is in the scene, and whether its memory is still held. The
// fixture collects notifications in broadcasts, and the helpers here cut that list down and count
// messages seen by a watcher. Lifetime is checked through handles taken while a node lives, since
// its pointer may dangle later. Tests that free recorded nodes do so by dropping the records.
class NodeUndoTest : public SceneTest {
protected:
  // The node notifications since the last call, each with its parameter.
  std::vector<Broadcast> TakeNodeBroadcasts() {
    std::vector<Broadcast> taken;
    for (const Broadcast& b : broadcasts)
      if (b.code != NOTIFY_NODE_RENAMED && b.code != NOTIFY_NODE_LINKED) taken.push_back(b);
    // The whole list is emptied, including the rename and link entries that were filtered out, so
    // each call starts from a clean slate.
    broadcasts.clear();
    return taken;
  }
  static std::vector<int> CodesOf(const std::vector<Broadcast>& list) {
    std::vector<int> codes;
    for (const Broadcast& b : list) codes.push_back(b.code);
    return codes;
  }
  static int Count(const std::vector<RefMessage>& messages, RefMessage m) {
    return static_cast<int>(std::count(messages.begin(), messages.end(), m));
  }
};

TEST_F(NodeUndoTest, UndoAndRedoSendWhatARealCreationAndDeletionSend) {
  theHold.Begin();
  INode* n = MakeNode(L"N");
  theHold.Accept(L"Create");
  const AnimHandle box = H(n->GetObjectRef());
  // A listener that holds the node from outside the step, as a record does.
  auto* watcher = new NodeWatcher(n);

  const std::vector<int> created{NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE};
  const std::vector<int> deleted{NOTIFY_SCENE_PRE_DELETED_NODE, NOTIFY_SCENE_POST_DELETED_NODE};
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<int> codes;
    bool inScene;
  };
  // The steps form a chain: each starts from the state the previous one left, so they cannot be
  // reordered. An ASSERT inside a lambda leaves only that lambda, and the checks in the loop still
  // run.
  const Step steps[] = {
      {"undo of the creation", [] { ASSERT_TRUE(theHold.Undo()); }, deleted, false},
      {"redo of the creation", [] { ASSERT_TRUE(theHold.Redo()); }, created, true},
      {"deletion",
       [&] {
         theHold.Begin();
         ip->DeleteNode(n);
         theHold.Accept(L"Delete");
       },
       deleted, false},
      {"undo of the deletion", [] { ASSERT_TRUE(theHold.Undo()); }, created, true},
      {"redo of the deletion", [] { ASSERT_TRUE(theHold.Redo()); }, deleted, false},
      {"undo of the deletion again", [] { ASSERT_TRUE(theHold.Undo()); }, created, true},
  };
  // Discards the notifications of the setup above, which the first step would otherwise count as
  // its own.
  TakeNodeBroadcasts();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    watcher->messages.clear();
    step.act();
    const std::vector<Broadcast> heard = TakeNodeBroadcasts();
    EXPECT_EQ(CodesOf(heard), step.codes);
    // The EXPECT above does not stop the test on a mismatch, so front() needs its own guard
    // against an empty list.
    if (!heard.empty()) {
      EXPECT_EQ(heard.front().param, static_cast<void*>(n)) << "the node is named";
    }
    // Reading n is valid even when it is out of the scene, because the deletion was recorded and
    // the node is kept for undo or redo.
    EXPECT_EQ(n->IsInScene(), step.inScene);
    EXPECT_EQ(ip->GetINodeByName(L"N"), step.inScene ? n : nullptr);
    EXPECT_EQ(Count(watcher->messages, REFMSG_NODE_PRE_DELETE), step.inScene ? 0 : 1)
        << "whoever holds the node hears it is about to go";
    if (step.inScene) {
      EXPECT_EQ(H(n->GetObjectRef()), box) << "the node comes back whole";
    }
  }
  watcher->DeleteThis();
}

TEST_F(NodeUndoTest, ANodeMadeAndDeletedInOneStepLeavesNothingBehind) {
  struct Case {
    const char* name;
    bool cancel;
  };
  for (const Case c : {Case{"accepted, undone and redone", false}, Case{"cancelled", true}}) {
    SCOPED_TRACE(c.name);
    theHold.Begin();
    INode* temporary = MakeNode(L"Temporary");
    // Taken before the deletion, as the last check asks about the node when its pointer can no
    // longer be used.
    const AnimHandle node = H(temporary);
    ip->DeleteNode(temporary);
    if (c.cancel) {
      theHold.Cancel();
    } else {
      theHold.Accept(L"Temporary");
      ASSERT_TRUE(theHold.Undo());
      // Undo reverses the deletion and then the creation, so the node must not be left in the
      // scene halfway.
      EXPECT_EQ(Root()->NumberOfChildren(), 0);
      ASSERT_TRUE(theHold.Redo());
      EXPECT_EQ(Root()->NumberOfChildren(), 0);
      ASSERT_TRUE(theHold.Undo());
      // After the last undo the step waits on the redo side, so clearing must drop that side as
      // well for the node to be freed.
      theHold.ClearUndoBuffer();
    }
    EXPECT_EQ(Root()->NumberOfChildren(), 0);
    EXPECT_FALSE(Alive(node)) << "freed with the records that kept it";
  }
}

TEST_F(NodeUndoTest, AnUndoneCreationGoesWhenANewStepDropsIt) {
  theHold.Begin();
  INode* n = MakeNode(L"N");
  theHold.Accept(L"Create");
  const AnimHandle node = H(n);
  const AnimHandle box = H(n->GetObjectRef());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(Alive(node)) << "kept for redo";

  // A new step makes the undone one impossible to redo. Its record was what kept the node and its
  // object, so both go with it.
  theHold.Begin();
  MakeNode(L"Other");
  theHold.Accept(L"Create another");
  EXPECT_FALSE(Alive(node));
  EXPECT_FALSE(Alive(box));
  EXPECT_EQ(Root()->NumberOfChildren(), 1);
}

TEST_F(NodeUndoTest, RecordsOfANodeDeletedForGoodSinceDoNothing) {
  struct Case {
    const char* name;
    bool recordedDeletion;
  };
  for (const Case c : {Case{"undo of the creation", false}, Case{"redo of a deletion", true}}) {
    SCOPED_TRACE(c.name);
    // The step names the node: its creation, or a deletion undone since.
    INode* n = c.recordedDeletion ? MakeNode(L"N") : nullptr;
    theHold.Begin();
    if (c.recordedDeletion) ip->DeleteNode(n);
    else n = MakeNode(L"N");
    theHold.Accept(L"Step");
    if (c.recordedDeletion) {
      // Puts the node back in the scene and leaves the deletion waiting as a redo, which the
      // second case replays below.
      ASSERT_TRUE(theHold.Undo());
    }
    const AnimHandle node = H(n);
    ip->DeleteNode(n); // outside a hold: freed at once
    ASSERT_FALSE(Alive(node));
    TakeNodeBroadcasts();

    // Deleting outside a hold leaves the recorded step in place, so the call still finds a step
    // and returns true, though its node is gone.
    ASSERT_TRUE(c.recordedDeletion ? theHold.Redo() : theHold.Undo());
    EXPECT_TRUE(TakeNodeBroadcasts().empty());
    EXPECT_EQ(Root()->NumberOfChildren(), 0);
    // Keeps this case's leftover step out of the next one.
    theHold.ClearUndoBuffer();
  }
}

// A handler that fails while an undo takes a node out.
void Throw(void*, NotifyInfo*) { throw MAXException(L"handler failed"); }

TEST_F(NodeUndoTest, AFailingHandlerDoesNotCutAnUndoShort) {
  theHold.Begin();
  INode* n = MakeNode(L"N");
  // Adds a second change to the step, so the test can tell whether the records besides the
  // creation are undone and redone too.
  n->SetWireColor(0x0000FF);
  theHold.Accept(L"Create");
  GetHostLog().Clear();
  RegisterNotification(Throw, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  const bool undone = theHold.Undo();
  // The handler is removed before any ASSERT can end the test, so it cannot stay registered for
  // later ones. That is why the result of the undo is stored first.
  UnRegisterNotification(Throw, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);

  ASSERT_TRUE(undone);
  EXPECT_FALSE(n->IsInScene()) << "the whole step is undone";
  EXPECT_EQ(theHold.RedoCount(), 1);
  // The exception ends up as a single log entry instead of reaching the caller of Undo. The size
  // must be certain before entry 0 is read.
  ASSERT_EQ(GetHostLog().Entries().size(), 1u);
  EXPECT_NE(GetHostLog().Entries()[0].text.str().find(L"handler failed"), std::wstring::npos);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(n->GetWireColor(), 0x0000FFu);
}

} // namespace
