// A merged node's record learns local changes: each row of the learning table
// sets its override bit (and no other), only while the plug-in is idle and no
// undo or redo runs, undoably where the bit is undoable, and the recorded value
// comes back when the record is re-targeted onto a fresh copy of the node
// merged from the same file.
#include "RefNodeLearningFixture.h"

#include "records/RefBase.h"
#include "util/SelectionSetBookkeeping.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace {

class RefNodeLearningTest : public RefNodeLearningFixture, public ::testing::WithParamInterface<LearningRow> {};

TEST_P(RefNodeLearningTest, TheChangeSetsItsOverrideBitAndNoOther) {
  const LearningRow& row = GetParam();
  Learn(row);
  EXPECT_EQ(Flags(), row.bit);
  EXPECT_THAT(Listener(), ::testing::Not(::testing::HasSubstr("Error")));
}

TEST_P(RefNodeLearningTest, UndoAndRedoTakeTheBitBackAndForth) {
  const LearningRow& row = GetParam();
  theHold.Begin();
  row.change(scene_);
  theHold.Accept(L"Local Change");
  if (!row.live) {
    theHold.Begin();
    scene_.record->Collect();
    theHold.Accept(L"Collect");
  }
  ASSERT_EQ(Flags(), row.bit);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Flags(), row.undoable ? 0u : row.bit);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Flags(), row.bit);
}

TEST_P(RefNodeLearningTest, TheValueSurvivesARetargetOntoAFreshCopy) {
  const LearningRow& row = GetParam();
  Learn(row);
  // The re-apply hands the selection sets to the batch, which puts the node
  // back into them when it closes.
  const DWORD kept = Flags() & ~static_cast<DWORD>(OverrideSelectionSets);
  ResetSelectionSetStash();
  INode* fresh = Reload(scene_.record);
  RestoreSelectionSetMembers();
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(scene_.record->GetNode(), fresh);
  EXPECT_EQ(Flags() & kept, kept);
  scene_.node = fresh;
  EXPECT_TRUE(row.survives(scene_));
  EXPECT_THAT(Listener(), ::testing::Not(::testing::HasSubstr("Error")));
}

INSTANTIATE_TEST_SUITE_P(Rows, RefNodeLearningTest, ::testing::ValuesIn(LearningRows()),
                         [](const ::testing::TestParamInfo<LearningRow>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The gate: nothing is learned while the plug-in runs an operation, nor from
// what an undo or redo replays.

class RefNodeLearningGateTest : public RefNodeLearningFixture,
                                public ::testing::WithParamInterface<std::tuple<LearningRow, OperationState>> {};

TEST_P(RefNodeLearningGateTest, NothingIsLearnedWhileAnOperationRuns) {
  const auto& [row, state] = GetParam();
  SetOperationState(state);
  row.change(scene_);
  SetOperationState(Idle);
  EXPECT_EQ(scene_.record->GetOverrideFlags(), 0u);
}

std::vector<LearningRow> LiveRows() {
  std::vector<LearningRow> rows;
  for (const LearningRow& row : LearningRows())
    if (row.live && row.bit != OverrideName && row.bit != OverrideSelectionSets) rows.push_back(row);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefNodeLearningGateTest,
    ::testing::Combine(::testing::ValuesIn(LiveRows()),
                       ::testing::Values(Loading, Unloading, PrefixRename)),
    [](const ::testing::TestParamInfo<std::tuple<LearningRow, OperationState>>& info) {
      return std::string(std::get<0>(info.param).name) + "_State" + std::to_string(std::get<1>(info.param));
    });

// Makes the row's change whenever the hold replays it, so that every message
// of the row reaches the record during an undo and a redo.
class ChangeOnReplay : public RestoreObj {
public:
  ChangeOnReplay(const LearningRow& row, LearningScene& scene) : row_(row), scene_(scene) {}
  void Restore(int) override { row_.change(scene_); }
  void Redo() override { row_.change(scene_); }
  MSTR Description() override { return MSTR(L"Change on replay"); }

private:
  LearningRow row_;
  LearningScene& scene_;
};

class RefNodeReplayTest : public RefNodeLearningTest {};

TEST_P(RefNodeReplayTest, NothingIsLearnedFromAnUndoOrRedo) {
  const LearningRow& row = GetParam();
  theHold.Begin();
  theHold.Put(new ChangeOnReplay(row, scene_));
  theHold.Accept(L"Replayed");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Flags(), 0u);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Flags(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefNodeReplayTest, ::testing::ValuesIn(LiveRows()),
                         [](const ::testing::TestParamInfo<LearningRow>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Single rules of the message table.

class RefNodeMessageTest : public RefNodeLearningFixture {};

TEST_F(RefNodeMessageTest, HiddenAndFrozenTogetherNeverRunTheDisplayComparison) {
  // A display switch changed unseen, then one message for hidden and frozen.
  SetOperationState(Unloading);
  scene_.node->BoxMode(1);
  scene_.node->Hide(TRUE);
  scene_.node->Freeze(TRUE);
  SetOperationState(Idle);
  Tell(scene_.node, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_HIDE | PART_DISP_FREEZE);
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverrideHidden | OverrideFrozen));

  // The display comparison, with nothing changed since it last read, learns
  // nothing; the switch changed unseen before does count.
  Tell(scene_.node, REFMSG_NODE_DISPLAY_PROP_CHANGED, 0);
  EXPECT_TRUE(scene_.record->TestOverrideFlag(OverridePropsDisplay));
}

TEST_F(RefNodeMessageTest, AnUnchangedDisplayLearnsNothing) {
  Tell(scene_.node, REFMSG_NODE_DISPLAY_PROP_CHANGED, 0);
  Tell(scene_.node, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_HIDE);
  Tell(scene_.node, REFMSG_NODE_RENDERING_PROP_CHANGED, 0);
  Tell(scene_.node, REFMSG_NODE_WIRECOLOR_CHANGED, 0);
  Tell(scene_.node, REFMSG_NODE_MATERIAL_CHANGED, 0);
  EXPECT_EQ(Flags(), 0u);
}

TEST_F(RefNodeMessageTest, StructureMessagesCompareTheDisplayInterfaceByPartId) {
  SetOperationState(Unloading);
  GetDisplayControl(scene_.node)->SetDisplayByLayer(TRUE);
  GetDisplayControl(scene_.node)->SetMotionByLayer(TRUE);
  SetOperationState(Idle);

  // Never a local change, and a comparison left to the next collect.
  Tell(scene_.node, REFMSG_KV_HOST_EVENT, 0x20000000);
  Tell(scene_.node, REFMSG_KV_HOST_EVENT, 214);
  EXPECT_EQ(Flags(), 0u);

  Tell(scene_.node, REFMSG_KV_HOST_EVENT, 213);
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverridePropsDisplay | OverridePropsRender));
}

TEST_F(RefNodeMessageTest, ALayerChangeOutsideAHoldIsItsOwnUndoStep) {
  ILayer* layer = Layers()->CreateLayer(L"Props");
  theHold.ClearUndoBuffer();
  SetOperationState(Unloading);
  layer->AddToLayer(scene_.node);
  SetOperationState(Idle);
  Tell(scene_.node, REFMSG_KV_NODE_LAYER_CHANGED);
  EXPECT_TRUE(scene_.record->IsLayerOverridden());
  EXPECT_EQ(WStr(theHold.UndoName()), L"Layer Override");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(scene_.record->IsLayerOverridden());
}

TEST_F(RefNodeMessageTest, ALocalChildLeavesTheRecordWhenLinkedElsewhereOrAdopted) {
  INode* lid = GetCOREInterface()->CreateObjectNode(new BoxObject);
  INode* handle = GetCOREInterface()->CreateObjectNode(new BoxObject);
  for (INode* child : {lid, handle}) {
    scene_.node->AttachChild(child);
    Tell(scene_.node, REFMSG_KV_CHILD_LINKED, PartOf(child));
  }
  // A child that has a record of its own is not a local child.
  INode* merged = GetCOREInterface()->CreateObjectNode(new BoxObject);
  KeepRecord(merged);
  scene_.node->AttachChild(merged);
  Tell(scene_.node, REFMSG_KV_CHILD_LINKED, PartOf(merged));
  auto refersTo = [&](ReferenceTarget* n) {
    for (int i = 0; i < scene_.record->NumRefs(); ++i)
      if (scene_.record->GetReference(i) == n) return true;
    return false;
  };
  ASSERT_TRUE(refersTo(lid));
  ASSERT_TRUE(refersTo(handle));
  EXPECT_FALSE(refersTo(merged));

  // Linked to the shelf: the record lets go of it.
  scene_.shelf->AttachChild(lid);
  Tell(lid, REFMSG_KV_NODE_LINKED);
  EXPECT_FALSE(refersTo(lid));
  // Adopted by a reference: its own record keeps its parent.
  KeepRecord(handle);
  Tell(handle, REFMSG_KV_NODE_RECORD_ADDED);
  EXPECT_FALSE(refersTo(handle));
  EXPECT_TRUE(scene_.record->TestOverrideFlag(OverrideChildren));
}

TEST_F(RefNodeMessageTest, AParentThatComesFromAReferenceIsRecordedAsItsRecord) {
  INode* shelf = GetCOREInterface()->CreateObjectNode(new BoxObject);
  RefNode* shelfRecord = KeepRecord(shelf);
  shelf->AttachChild(scene_.node);
  Tell(scene_.node, REFMSG_KV_NODE_LINKED);
  EXPECT_TRUE(scene_.record->TestOverrideFlag(OverrideParent));
  bool found = false;
  for (int i = 0; i < scene_.record->NumRefs(); ++i) found = found || scene_.record->GetReference(i) == shelfRecord;
  EXPECT_TRUE(found);

  // Back to the top level: no parent recorded.
  scene_.node->Detach(0);
  Tell(scene_.node, REFMSG_KV_NODE_LINKED);
  for (int i = 0; i < scene_.record->NumRefs(); ++i) {
    EXPECT_NE(scene_.record->GetReference(i), shelfRecord);
    EXPECT_NE(scene_.record->GetReference(i), shelf);
  }
}

TEST_F(RefNodeMessageTest, AnUnloadedRecordLearnsNothingUntilItIsRestored) {
  SetOperationState(Unloading);
  scene_.record->Collect();
  SetOperationState(Idle);
  EXPECT_FALSE(scene_.record->IsLoaded());
  scene_.node->Hide(TRUE);
  EXPECT_EQ(Flags(), 0u);

  scene_.record->RestoreAfterSave();
  EXPECT_TRUE(scene_.record->IsLoaded());
  scene_.node->Freeze(TRUE);
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverrideFrozen));
}

TEST_F(RefNodeMessageTest, WhileLoadingOnlyTheParentRecordsCallIsAnswered) {
  INode* shelf = GetCOREInterface()->CreateObjectNode(new BoxObject);
  RefNode* shelfRecord = KeepRecord(shelf);
  shelf->AttachChild(scene_.node);
  Tell(scene_.node, REFMSG_KV_NODE_LINKED);
  ASSERT_TRUE(scene_.record->TestOverrideFlag(OverrideParent));

  // A load moves the node away; the parent record's re-applied children call
  // the child records back to their recorded parent.
  SetOperationState(Loading);
  scene_.node->Detach(0);
  scene_.node->Hide(TRUE);
  Tell(scene_.node, REFMSG_KV_NODE_LINKED);
  ASSERT_TRUE(scene_.node->GetParentNode()->IsRootNode());
  shelfRecord->NotifyDependents(FOREVER, 0, REFMSG_KV_CHILDREN_APPLIED, 0, FALSE);
  SetOperationState(Idle);
  EXPECT_EQ(scene_.node->GetParentNode(), shelf);
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverrideParent));

  // Outside a load the call is nobody's change.
  scene_.node->Detach(0);
  shelfRecord->NotifyDependents(FOREVER, 0, REFMSG_KV_CHILDREN_APPLIED, 0, FALSE);
  EXPECT_TRUE(scene_.node->GetParentNode()->IsRootNode());
}

// A box whose sub-animatables cannot be read while broken.
class BrokenBox : public BoxObject {
public:
  int NumSubs() override {
    if (broken) {
      if (hostError) throw MAXException(L"object unreadable", 0);
      throw std::runtime_error("not a host error");
    }
    return BoxObject::NumSubs();
  }
  bool broken = false;
  bool hostError = true;
};

TEST_F(RefNodeMessageTest, AFailureWhileLearningGoesToTheListenerNotTheHost) {
  for (bool hostError : {true, false}) {
    the_listener->ClearText();
    auto* box = new BrokenBox;
    box->hostError = hostError;
    INode* node = GetCOREInterface()->CreateObjectNode(box);
    RefNode* record = KeepRecord(node);
    box->broken = true;
    EXPECT_NO_THROW(Tell(node, REFMSG_CONTROLREF_CHANGE, PART_ALL));
    EXPECT_EQ(Listener(), hostError ? "\nError Handling Change In RefNode: object unreadable"
                                    : "\nError Handling Change In RefNode: Unknown Error");
    PartID part = PART_ALL;
    EXPECT_EQ(record->NotifyRefChanged(FOREVER, node, part, REFMSG_CONTROLREF_CHANGE, TRUE), REF_STOP);
    box->broken = false;
  }
}

TEST_F(RefNodeMessageTest, AFailureWhileCollectingLeavesTheRecordUnloadedWithoutNode) {
  for (bool hostError : {true, false}) {
    auto* box = new BrokenBox;
    box->hostError = hostError;
    INode* node = GetCOREInterface()->CreateObjectNode(box);
    node->SetName(L"Fragile");
    RefNode* record = KeepRecord(node);
    // Compared at the next collect, when the object can no longer be read.
    Tell(node, REFMSG_KV_HOST_EVENT, 214);
    box->broken = true;
    std::string thrown = "(nothing thrown)";
    try {
      record->Collect();
    } catch (const MAXException& e) {
      thrown = WStr(e.ErrorMessage()).ToUTF8();
    }
    EXPECT_THAT(thrown, ::testing::StartsWith(std::string(hostError ? "" : "Unknown ") +
                                              "Error Collecting RefNode\nNode: Fragile"));
    if (hostError) {
      EXPECT_THAT(thrown, ::testing::EndsWith("\n\nobject unreadable"));
    }
    EXPECT_EQ(record->GetNode(), nullptr);
    EXPECT_FALSE(record->IsLoaded());
    box->broken = false;
  }
}

} // namespace
