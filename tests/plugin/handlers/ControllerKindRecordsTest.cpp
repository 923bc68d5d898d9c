// The records of constraint, Euler, link, layer and reaction controllers on a
// merged node: which local edits mark them (and only while the user edits),
// and what a reload brings back.
#include "plugin/records/RefBaseFixture.h"

#include "anim/ConstraintControl.h"
#include "anim/EulerControl.h"
#include "anim/KeyControl.h"
#include "anim/LayerControl.h"
#include "anim/LinkControl.h"
#include "anim/LinkTMControl.h"
#include "anim/ReactionControl.h"
#include "handlers/objects/RefAnimReaction.h"
#include "handlers/rigs/RefAnimConstraint.h"
#include "handlers/rigs/RefAnimEuler.h"
#include "handlers/rigs/RefAnimLayerCtrl.h"
#include "handlers/rigs/RefAnimLinkCtrl.h"
#include "handlers/rigs/RefAnimLinkTM.h"
#include "objects/BoxObject.h"
#include "params/IParamBlock2.h"
#include "records/EmptyController.h"

#include <functional>

namespace {

// Checks when the records that track a merged node's controllers get their Modified mark, and what
// becomes of a controller after a reload. WriteSource saves a dressed Crate and empties the scene,
// Merge brings it back, MakeNodeRecord builds the records and RecordOf picks one. A test then
// edits the controller and reads the mark, or calls Remerge and Override to see which controller
// the fresh node ends with. These steps share the scene, the undo buffer and the operation state,
// which must be Idle again before an edit that should count as the user's.
class MergedNodeRecord : public RefBase {
public:
  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
};

// A source scene of one node, "Crate", whose transform parts the test
// chooses, merged into the scene as a reference merges it.
class ControllerKindRecords : public RefBaseFixture {
protected:
  using Dress = std::function<void(INode* crate)>;

  // Anchor is made before dress runs because the dressers look it up by name. The scene is reset
  // after saving, so no node pointer taken inside dress may be used afterwards; only the file path
  // lives on.
  std::wstring WriteSource(const Dress& dress) {
    Interface* ip = GetCOREInterface();
    INode* anchor = ip->CreateObjectNode(new BoxObject);
    anchor->SetName(L"Anchor");
    INode* crate = ip->CreateObjectNode(new BoxObject);
    crate->SetName(L"Crate");
    dress(crate);
    const std::wstring file = (dir_ / "source.kvs").wstring();
    ip->SaveToFile(file.c_str());
    ip->ResetScene();
    // Drops the steps left from building the source, so a later Undo cannot reach back into them.
    theHold.ClearUndoBuffer();
    return file;
  }
  static INode* Merge(const std::wstring& file) {
    // The merge runs as Loading so that what it does to controllers is not taken for a user's
    // edit; Idle is restored before any record exists.
    SetOperationState(Loading);
    GetCOREInterface()->MergeFromFile(file.c_str());
    SetOperationState(Idle);
    return Node(L"Crate");
  }
  // Reference 0 has to hold the node before the rebuild, which makes the records for the
  // controllers found on it.
  RefBase* MakeNodeRecord(INode* node) {
    RefBase* record = KeepRecord(new MergedNodeRecord);
    record->ReplaceReference(0, node);
    record->RebuildTreeAndRefAnims();
    return record;
  }
  // The one record of owner tracking anim.
  static RefAnim* RecordOf(RefBase* owner, Animatable* anim) {
    // Entries may be null, and the match is by controller identity, not by kind.
    for (RefAnim* r : owner->GetRefAnims())
      if (r && r->GetAnim() == anim) return r;
    return nullptr;
  }
  // Unloads the merged node and merges the file again; answers the fresh
  // node, the state still Loading until Reloaded.
  static INode* Remerge(INode* merged, const std::wstring& file) {
    // The old node goes first, which also frees the name, so the lookup below finds the fresh
    // Crate. The caller must run its Override calls and then set Idle itself; edits made before
    // that would not be marked.
    GetCOREInterface()->DeleteNode(merged);
    SetOperationState(Loading);
    GetCOREInterface()->MergeFromFile(file.c_str());
    return Node(L"Crate");
  }

  static void WithEuler(INode* crate) { crate->GetTMController()->SetRotationController(new EulerControl); }
  static void WithConstraint(INode* crate) {
    auto* constraint = static_cast<ConstraintControl*>(
        GetClassDirectory().FindClassByName(L"Position_Constraint")->Create(FALSE));
    // Anchor becomes target 0, so a target that a test appends gets index 1.
    constraint->AppendTarget(Node(L"Anchor"));
    crate->GetTMController()->SetPositionController(constraint);
  }
  // Goes through Animatable and then a checked cast, so a class of another type gives null instead
  // of a wrong pointer. className must name a registered class.
  template <class C>
  static C* Make(const MCHAR* className) {
    return dynamic_cast<C*>(static_cast<Animatable*>(GetClassDirectory().FindClassByName(className)->Create(FALSE)));
  }
  // Replaces the whole transform controller, not one part of it, which is why Link casts the
  // node's transform controller itself. Link 0 points to Anchor from time 0.
  static void WithLink(INode* crate) {
    auto* link = new LinkControl;
    link->AddLink(Node(L"Anchor"), 0);
    crate->SetTMController(link);
  }
  static LinkControl* Link(INode* crate) { return dynamic_cast<LinkControl*>(crate->GetTMController()); }
  // Answers the parameter block that holds the height, not the height itself. It is taken from the
  // base object, so modifiers on the node do not matter.
  static IParamBlock2* Height(INode* node) {
    return node->GetObjectRef()->FindBaseObject()->GetParamBlock(0);
  }
  static void WithLayers(INode* crate) {
    auto* layers = new LayerControl;
    // Walk ends up at index 1, since a new layer controller already has a layer 0; the tests rely
    // on both indices.
    layers->AddLayer(L"Walk");
    Height(crate)->SetController(BoxObject::kHeight, 0, layers, FALSE);
  }
  static LayerControl* Layers(INode* crate) {
    return dynamic_cast<LayerControl*>(Height(crate)->GetController(BoxObject::kHeight));
  }
  // Crate's height reacts to Anchor's height.
  static void WithReaction(INode* crate) {
    // Anchor's height needs a controller of its own first: SetDriver takes that controller, and
    // SetAnchorHeight later moves it.
    Height(Node(L"Anchor"))->SetController(BoxObject::kHeight, 0, NewLinearFloat(), FALSE);
    auto* reaction = Make<ReactionControl>(L"Float_Reaction");
    reaction->SetDriver(Height(Node(L"Anchor"))->GetController(BoxObject::kHeight));
    reaction->GetReactions()->AddReaction({0.0f, {0.0f, 0.0f, 0.0f, 0.0f}});
    // This is reaction 1. Tests that edit it keep the 10 and raise the 50 to 80, so the edit is a
    // change of value and not of the number of reactions.
    reaction->GetReactions()->AddReaction({10.0f, {50.0f, 0.0f, 0.0f, 0.0f}});
    Height(crate)->SetController(BoxObject::kHeight, 0, reaction, FALSE);
  }
  static ReactionControl* Reaction(INode* crate) {
    return dynamic_cast<ReactionControl*>(Height(crate)->GetController(BoxObject::kHeight));
  }
  // Writes through the driving controller, so the reaction hears of it as it would of any move of
  // its driver. WithReaction must have put that controller there.
  static void SetAnchorHeight(float h) {
    Height(Node(L"Anchor"))->GetController(BoxObject::kHeight)->SetValue(0, &h);
  }
  // The cast is unchecked, so the rotation controller must be an Euler one, as WithEuler makes it.
  static IEulerControl* Euler(INode* crate) {
    return static_cast<IEulerControl*>(
        crate->GetTMController()->GetRotationController()->GetInterface(EULER_CONTROL_INTERFACE));
  }
  static IConstraintTargets* Targets(INode* crate) {
    return static_cast<IConstraintTargets*>(
        crate->GetTMController()->GetPositionController()->GetInterface(POSITION_CONSTRAINT_INTERFACE));
  }
};

// An edit of one kind of controller on the merged Crate, made in one undo
// step: whether it marks the record, undone and redone.
struct KindRow {
  const char* what;
  // In force only while edit runs; undo and redo happen in Idle.
  OperationState state;
  std::function<void(INode* crate)> edit;
  // Expected after the edit and again after redo. After undo the mark is expected to be clear in
  // every row.
  bool modified;
};

class KindDetection : public ControllerKindRecords {
protected:
  // Merges the file anew for each row and resets the scene after it, so rows cannot influence one
  // another. tracked picks the controller whose record is watched, and kind guards against a
  // record of another class being made for it.
  void Run(const Dress& dress, const std::function<Animatable*(INode*)>& tracked, const Class_ID& kind,
           std::initializer_list<KindRow> rows) {
    const std::wstring file = WriteSource(dress);
    for (const KindRow& row : rows) {
      SCOPED_TRACE(row.what);
      INode* merged = Merge(file);
      ASSERT_NE(merged, nullptr);
      RefAnim* record = RecordOf(MakeNodeRecord(merged), tracked(merged));
      ASSERT_NE(record, nullptr);
      ASSERT_EQ(record->ClassID(), kind);
      // The hold is open before the edit, so the mark lands in the same undo step as the edit that
      // caused it.
      theHold.Begin();
      SetOperationState(row.state);
      row.edit(merged);
      SetOperationState(Idle);
      theHold.Accept(L"edit");
      EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
      theHold.Undo();
      // Holds for the rows that expect no mark too. Their undo runs in Idle, so putting back a
      // change made while Loading must not pass for a user's edit.
      EXPECT_EQ(record->TestFlag(RefAnim::Modified), 0);
      theHold.Redo();
      // Redo has to bring the mark back with the edit; otherwise a redone edit would count as
      // unmodified.
      EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
      GetCOREInterface()->ResetScene();
      theHold.ClearUndoBuffer();
    }
  }
};

TEST_F(KindDetection, EulerOrderEditsMarkTheRecord) {
  // The second row sets 0x100, whose low 8 bits are 0x100 & 0xFF = 0. It expects no mark, so an
  // order counts as changed only by its low byte.
  Run(WithEuler, [](INode* c) { return c->GetTMController()->GetRotationController(); }, RefAnimEuler::kClassID,
      {
          {"a new axis order", Idle, [](INode* c) { Euler(c)->SetOrder(EULERTYPE_ZXY); }, true},
          {"an order that differs above its low 8 bits", Idle, [](INode* c) { Euler(c)->SetOrder(0x100); }, false},
          {"a new axis order while loading", Loading, [](INode* c) { Euler(c)->SetOrder(EULERTYPE_YXZ); }, false},
          {"an angle edit", Idle,
           [](INode* c) {
             // Sets the value of the first axis controller below the Euler controller. The record
             // stands for the axis order, so a change of angle must leave it unmarked.
             float angle = 1.0f;
             static_cast<Control*>(c->GetTMController()->GetRotationController()->SubAnim(0))->SetValue(0, &angle);
           },
           false},
      });
}

TEST_F(KindDetection, ConstraintTargetEditsMarkTheRecord) {
  // Spare is saved with the source, so after each merge there is a node to append that is not yet
  // a target.
  const auto withSpare = [](INode* crate) {
    WithConstraint(crate);
    GetCOREInterface()->CreateObjectNode(new BoxObject)->SetName(L"Spare");
  };
  Run(withSpare, [](INode* c) { return c->GetTMController()->GetPositionController(); }, RefAnimConstraint::kClassID,
      {
          {"a target added", Idle, [](INode* c) { Targets(c)->AppendTarget(Node(L"Spare")); }, true},
          {"a target added, then deleted again", Idle,
           [](INode* c) {
             // The count goes from 1 to 2 and back to 1. The mark is still expected, so it is set
             // when the target is added and is not taken back when the count returns to its old
             // value.
             Targets(c)->AppendTarget(Node(L"Spare"));
             Targets(c)->DeleteTarget(1);
           },
           true},
          {"a target deleted while loading", Loading, [](INode* c) { Targets(c)->DeleteTarget(0); }, false},
          {"a target moved", Idle,
           [](INode*) { Node(L"Anchor")->SetNodeTM(0, TransMatrix(Point3(0.0f, 0.0f, 9.0f))); }, false},
      });
}

TEST_F(KindDetection, LinkEditsMarkTheRecord) {
  // Adding or deleting a link marks the record, while moving the node, which changes the offset,
  // does not. The offset is a part that a reload may replace, as the later link test shows.
  Run(WithLink, [](INode* c) { return Link(c); }, RefAnimLinkCtrl::kClassID,
      {
          {"a link added", Idle, [](INode* c) { Link(c)->AddLink(Node(L"Anchor"), 300); }, true},
          {"a link deleted", Idle, [](INode* c) { Link(c)->DeleteLink(0); }, true},
          {"a link added while loading", Loading, [](INode* c) { Link(c)->AddLink(Node(L"Anchor"), 300); }, false},
          {"a new block while loading", Loading,
           [](INode* c) {
             // Swaps in a copy of the link's own parameter block. This row expects a mark although
             // the state is Loading, unlike the added link above it: a replaced block counts in
             // either state.
             DefaultRemapDir remap;
             Link(c)->ReplaceBlock(static_cast<IParamBlock2*>(remap.CloneRef(Link(c)->GetParamBlock(0))));
           },
           true},
          {"the offset moved", Idle,
           [](INode* c) { c->SetNodeTM(0, TransMatrix(Point3(3.0f, 0.0f, 0.0f))); }, false},
      });
}

TEST_F(KindDetection, LayerEditsMarkTheRecordByTheMessageThatTellsThem) {
  // Adding, deleting, renaming, muting and locking mark the record; weights and the values inside
  // a layer do not. Index 1 is Walk, the layer that WithLayers adds.
  Run(WithLayers, [](INode* c) { return Layers(c); }, RefAnimLayerCtrl::kClassID,
      {
          {"a layer added", Idle, [](INode* c) { Layers(c)->AddLayer(L"Run"); }, true},
          {"a layer deleted", Idle, [](INode* c) { Layers(c)->DeleteLayer(1); }, true},
          {"a layer renamed", Idle, [](INode* c) { Layers(c)->SetLayerName(1, L"Stroll"); }, true},
          {"a layer muted", Idle, [](INode* c) { Layers(c)->SetLayerMute(1, TRUE); }, true},
          {"a layer locked", Idle, [](INode* c) { Layers(c)->SetLayerLocked(0, TRUE); }, true},
          {"a weight changed", Idle, [](INode* c) { Layers(c)->SetLayerWeight(1, 0.5f); }, false},
          {"a layer's value changed", Idle,
           [](INode* c) {
             // Written straight into Walk's own controller, so the layer controller sees a change
             // below it and not an edit of its layers.
             float v = 4.0f;
             Layers(c)->GetLayerController(1)->SetValue(0, &v);
           },
           false},
          {"a layer added while loading", Loading, [](INode* c) { Layers(c)->AddLayer(L"Run"); }, false},
      });
}

TEST_F(KindDetection, AReactionsOwnEditsMarkItButNotWhatItsDriverCauses) {
  Run(WithReaction, [](INode* c) { return Reaction(c); }, RefAnimReaction::kClassID,
      {
          {"a reaction edited", Idle,
           [](INode* c) { Reaction(c)->GetReactions()->SetReaction(1, {10.0f, {80.0f, 0.0f, 0.0f, 0.0f}}); }, true},
          {"the driver moved", Idle, [](INode*) { SetAnchorHeight(5.0f); }, false},
          {"the driver moved twice", Idle,
           [](INode*) {
             // Each move sets off its own follow-up messages from the reaction. The second move
             // must be absorbed like the first, so the count has to start afresh with every
             // message from the driver.
             SetAnchorHeight(5.0f);
             SetAnchorHeight(7.0f);
           },
           false},
          {"the driver moved, then a reaction edited", Idle,
           [](INode* c) {
             // The reverse danger: what is absorbed after the driver's move must not swallow the
             // real edit that comes next.
             SetAnchorHeight(5.0f);
             Reaction(c)->GetReactions()->AddReaction({20.0f, {90.0f, 0.0f, 0.0f, 0.0f}});
           },
           true},
          {"a reaction edited while loading", Loading,
           [](INode* c) { Reaction(c)->GetReactions()->AddReaction({20.0f, {90.0f, 0.0f, 0.0f, 0.0f}}); }, false},
      });
}

// A reaction set that works in steps, as other reaction sets may.
class SteppedSet : public ReactionSet {
public:
  // steps is the number the record reads as its limit. The rows below expect steps + 2 messages to
  // be absorbed after one from the master.
  explicit SteppedSet(int steps) : steps_(steps) {}
  ULONG GetReactionSetKind() override { return RefAnimReaction::kSteppedSetKind; }
  BOOL HasReactionSteps() override { return TRUE; }
  int GetFirstReactionStepCount() override { return steps_; }

private:
  int steps_;
};

// Messages straight to the record: 'm' from the master, 'c' from the
// controller; what the record ends with.
struct CounterRow {
  const char* what;
  int steps; // -1: the host's own set (master test 0)
  const char* messages;
  // Passed along with every message of the row, whether it comes from the master or the
  // controller.
  PartID part;
  RefMessage message;
  bool modified;
};

TEST_F(ControllerKindRecords, AReactionAbsorbsTheControllersMessagesThatFollowItsMasters) {
  // The host's own set lets one controller message pass after the master's, a stepped set steps +
  // 2. With steps 1, "mcccc" has four: the first three are absorbed and the fourth marks the
  // record. A lone "c" has no master message before it, so nothing absorbs it, and the mark
  // depends on the message and part alone.
  const CounterRow rows[] = {
      {"test 0: one follow-up absorbed", -1, "mc", 0, REFMSG_CHANGE, false},
      {"test 0: the second is an edit", -1, "mcc", 0, REFMSG_CHANGE, true},
      {"test 1, limit 0: two absorbed", 0, "mcc", 0, REFMSG_CHANGE, false},
      {"test 1, limit 0: the third is an edit", 0, "mccc", 0, REFMSG_CHANGE, true},
      {"test 1, limit 1: three absorbed", 1, "mccc", 0, REFMSG_CHANGE, false},
      {"test 1, limit 1: the fourth is an edit", 1, "mcccc", 0, REFMSG_CHANGE, true},
      {"its own change message", -1, "c", 0, 0x23000, true},
      {"part 3 never counts", -1, "c", 3, REFMSG_CHANGE, false},
      {"another message", -1, "c", 0, REFMSG_SUBANIM_STRUCTURE_CHANGED, false},
  };
  for (const CounterRow& row : rows) {
    SCOPED_TRACE(row.what);
    auto* reaction = Make<ReactionControl>(L"Float_Reaction");
    FloatKeyControl* master = NewLinearFloat();
    reaction->SetDriver(master);
    // Reference 1 is the reaction set. It is replaced before SetAnim, so the record meets the
    // stepped set from the start.
    if (row.steps >= 0) reaction->ReplaceReference(1, new SteppedSet(row.steps));
    auto* record = new RefAnimReaction;
    // Holds the record and the reaction, so that neither goes away during the row and both are let
    // go by the one DeleteThis.
    auto* holder = new RefHolder(2);
    holder->ReplaceReference(0, record);
    holder->ReplaceReference(1, reaction);
    record->SetAnim(reaction);
    // SetAnim has to pick up the driver as the record's own reference; without it the record could
    // not tell the master's messages from the controller's.
    ASSERT_EQ(record->GetReference(RefAnimReaction::kMasterRef), master);
    for (const char* m = row.messages; *m; ++m) {
      // A fresh copy for each message, so a change made to it during one call does not reach the
      // next or the row.
      PartID part = row.part;
      // Calls the record directly instead of moving the driver, which makes the number and order
      // of messages exactly those of the row.
      record->NotifyRefChanged(FOREVER, *m == 'm' ? static_cast<ReferenceTarget*>(master) : reaction, part,
                               row.message, TRUE);
    }
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
    // The master goes with its last user.
    holder->DeleteThis();
  }
}

TEST_F(ControllerKindRecords, AModifiedEulerOrConstraintIsKeptThroughAReload) {
  const std::wstring file = WriteSource([](INode* crate) {
    WithEuler(crate);
    WithConstraint(crate);
  });
  INode* merged = Merge(file);
  ASSERT_NE(merged, nullptr);
  RefBase* owner = MakeNodeRecord(merged);
  Control* euler = merged->GetTMController()->GetRotationController();
  Control* constraint = merged->GetTMController()->GetPositionController();
  RefAnim* eulerRecord = RecordOf(owner, euler);
  RefAnim* constraintRecord = RecordOf(owner, constraint);
  ASSERT_NE(eulerRecord, nullptr);
  ASSERT_NE(constraintRecord, nullptr);
  Euler(merged)->SetOrder(EULERTYPE_ZYX);
  // Made after the merge, so it is not in the file. Finding it as target 1 later proves that the
  // local constraint was kept and not the reloaded one.
  INode* local = GetCOREInterface()->CreateObjectNode(new BoxObject);
  local->SetName(L"Beacon");
  Targets(merged)->AppendTarget(local);

  INode* fresh = Remerge(merged, file);
  ASSERT_NE(fresh, nullptr);
  // Runs while the state is still Loading, so putting the local controllers into the fresh node
  // does not count as an edit.
  eulerRecord->Override(fresh);
  constraintRecord->Override(fresh);
  SetOperationState(Idle);

  // The same object as before the reload, not an equal copy; it outlived the deletion of the node
  // it was on.
  EXPECT_EQ(fresh->GetTMController()->GetRotationController(), euler);
  EXPECT_EQ(Euler(fresh)->GetOrder(), EULERTYPE_ZYX);
  EXPECT_EQ(fresh->GetTMController()->GetPositionController(), constraint);
  EXPECT_EQ(Targets(fresh)->GetNode(1), local);
  EXPECT_EQ(eulerRecord->GetAnim(), euler);

  // A reset keeps the Euler record with its bits cleared; the constraint's
  // record is not an exact kind.
  EXPECT_EQ(eulerRecord->ComputeState(), 0);
  // Checked after ComputeState, which clears the bits; the new axis order had set Modified.
  EXPECT_EQ(eulerRecord->GetFlags(), 0);
  EXPECT_NE(constraintRecord->ComputeState(), 0);
}

TEST_F(ControllerKindRecords, AModifiedLinkKeepsItsLinksAndTakesTheReloadedOffset) {
  const std::wstring file = WriteSource(WithLink);
  INode* merged = Merge(file);
  ASSERT_NE(merged, nullptr);
  RefAnim* record = RecordOf(MakeNodeRecord(merged), Link(merged));
  ASSERT_NE(record, nullptr);
  LinkControl* kept = Link(merged);
  INode* local = GetCOREInterface()->CreateObjectNode(new BoxObject);
  // The second link, so the kept controller has 2 while the one in the file has 1.
  kept->AddLink(local, 600);
  ASSERT_TRUE(record->TestFlag(RefAnim::Modified));

  INode* fresh = Remerge(merged, file);
  ASSERT_NE(fresh, nullptr);
  // Both pointers are taken before Override, after which the fresh node no longer leads to the
  // reloaded controller.
  LinkControl* reloaded = Link(fresh);
  ReferenceTarget* freshOffset = reloaded->GetReference(0);
  record->Override(fresh);
  SetOperationState(Idle);
  EXPECT_EQ(fresh->GetTMController(), kept);
  EXPECT_EQ(kept->GetLinkCount(), 2);
  // The links are the local ones but the offset is the reloaded one, so changes of the offset in
  // the source still arrive.
  EXPECT_EQ(kept->GetReference(0), freshOffset);
  EXPECT_EQ(record->GetAnim(), kept);
  EXPECT_EQ(record->GetReference(RefAnimLinkCtrl::kBlockRef), kept->GetParamBlock(0));
}

TEST_F(ControllerKindRecords, AnUnchangedLinkRebindsToTheReloadedOne) {
  const std::wstring file = WriteSource(WithLink);
  INode* merged = Merge(file);
  RefAnim* record = RecordOf(MakeNodeRecord(merged), Link(merged));
  ASSERT_NE(record, nullptr);
  // The old node stays, so that the record still tracks its controller.
  merged->SetName(L"Old");
  // Merges by hand because Remerge would delete the old node. The rename also leaves the name
  // Crate to the fresh one.
  SetOperationState(Loading);
  GetCOREInterface()->MergeFromFile(file.c_str());
  INode* fresh = Node(L"Crate");
  ASSERT_NE(fresh, nullptr);
  record->Override(fresh);
  SetOperationState(Idle);
  // With no edit to keep, the record lets go of the old controller and follows the fresh one,
  // block included.
  EXPECT_EQ(record->GetAnim(), Link(fresh));
  EXPECT_EQ(record->GetReference(RefAnimLinkCtrl::kBlockRef), Link(fresh)->GetParamBlock(0));
  // The fresh block's edits are watched.
  Link(fresh)->AddLink(Node(L"Anchor"), 60);
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
}

TEST_F(ControllerKindRecords, AnUnloadedLinkTransformLeavesItsNodeAnIdentityPlaceholder) {
  const std::wstring file = WriteSource([](INode* crate) {
    // A translation of (1, 2, 3), so the identity found later cannot be the old transform left in
    // place.
    crate->SetTMController(new LinkTMControl(TransMatrix(Point3(1.0f, 2.0f, 3.0f))));
  });
  // Collect takes the controller off the node in Unloading only; Idle is the counter-case. The
  // file is merged for each state because the unloading round changes the node.
  for (OperationState state : {Idle, Unloading}) {
    INode* merged = Merge(file);
    Control* linkTM = merged->GetTMController();
    RefAnim* record = RecordOf(MakeNodeRecord(merged), linkTM);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->ClassID(), RefAnimLinkTM::kClassID);
    SetOperationState(state);
    record->Collect(merged);
    SetOperationState(Idle);
    if (state == Unloading) {
      auto* placeholder = dynamic_cast<EmptyController*>(merged->GetTMController());
      ASSERT_NE(placeholder, nullptr);
      EXPECT_TRUE(placeholder->GetMatrix().IsIdentity());
    } else {
      EXPECT_EQ(merged->GetTMController(), linkTM);
    }
    GetCOREInterface()->ResetScene();
  }
}

// A dependent that keeps its reference to a layer controller.
class LayerWatcher : public RefHolder {
public:
  LayerWatcher() : RefHolder(1) {}
  // This ID is the only difference from the plain RefHolder used beside it, so it must be what
  // makes the record leave the reference alone.
  SClass_ID SuperClassID() override { return 0x900F; }
};

TEST_F(ControllerKindRecords, AReloadedLayerControllerIsACopySharingTheLayers) {
  const std::wstring file = WriteSource(WithLayers);
  INode* merged = Merge(file);
  RefAnim* record = RecordOf(MakeNodeRecord(merged), Layers(merged));
  ASSERT_NE(record, nullptr);
  LayerControl* kept = Layers(merged);
  kept->SetLayerName(1, L"Stroll");
  ASSERT_TRUE(record->TestFlag(RefAnim::Modified));
  // Both are noted before the reload to tell what the copy shares: the layer's controller is the
  // same object, the weight controller in reference 0 is not.
  Control* walk = kept->GetLayerController(1);
  Control* weight = static_cast<Control*>(kept->GetReference(0));
  // A local user of the controller, and one that keeps its reference.
  auto* user = new RefHolder(1);
  user->ReplaceReference(0, kept);
  auto* watcher = new LayerWatcher;
  watcher->ReplaceReference(0, kept);

  INode* fresh = Remerge(merged, file);
  ASSERT_NE(fresh, nullptr);
  record->Override(fresh);
  SetOperationState(Idle);
  auto* copy = dynamic_cast<LayerControl*>(record->GetAnim());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, kept);
  EXPECT_EQ(Layers(fresh), copy);
  EXPECT_EQ(copy->GetLayerName(1), MSTR(L"Stroll"));
  EXPECT_EQ(copy->GetLayerController(1), walk);
  EXPECT_NE(copy->GetReference(0), weight);
  // The plain user was moved from the old controller to the copy, while the watcher still holds
  // the old one.
  EXPECT_EQ(user->GetReference(0), copy);
  EXPECT_EQ(watcher->GetReference(0), kept);
  user->DeleteThis();
  watcher->DeleteThis();
}

TEST_F(ControllerKindRecords, AModifiedReactionReplacesTheReloadedOneCutFromItsDriver) {
  const std::wstring file = WriteSource(WithReaction);
  INode* merged = Merge(file);
  RefAnim* record = RecordOf(MakeNodeRecord(merged), Reaction(merged));
  ASSERT_NE(record, nullptr);
  ReactionControl* kept = Reaction(merged);
  kept->GetReactions()->SetReaction(1, {10.0f, {80.0f, 0.0f, 0.0f, 0.0f}});
  ASSERT_TRUE(record->TestFlag(RefAnim::Modified));

  // Clears away the old driver, so that the Anchor merged next comes with its own.
  GetCOREInterface()->DeleteNode(Node(L"Anchor"));
  INode* fresh = Remerge(merged, file);
  ASSERT_NE(fresh, nullptr);
  ReactionControl* reloaded = Reaction(fresh);
  ASSERT_NE(reloaded, kept);
  // Must exist before Override; otherwise finding no driver at the end would prove nothing.
  ReferenceTarget* driver = reloaded->GetDriver();
  ASSERT_NE(driver, nullptr);
  // A handle and not the pointer, because Override may destroy the reloaded controller. Looking up
  // the handle of a dead one gives null, and the check is then skipped.
  const AnimHandle reloadedHandle = Animatable::GetHandleByAnim(reloaded);
  record->Override(fresh);
  SetOperationState(Idle);
  EXPECT_EQ(Reaction(fresh), kept);
  EXPECT_EQ(record->GetAnim(), kept);
  // The reloaded one, if still alive, no longer follows the driver.
  if (auto* cut = dynamic_cast<ReactionControl*>(Animatable::GetAnimByHandle(reloadedHandle))) {
    EXPECT_EQ(cut->GetDriver(), nullptr);
  }
}

TEST_F(ControllerKindRecords, AReopenedSceneCapturesTheLoadedValuesAndKeepsTheMark) {
  const std::wstring file = WriteSource([](INode* crate) {
    WithEuler(crate);
    WithConstraint(crate);
  });
  INode* merged = Merge(file);
  MakeNodeRecord(merged);
  // Only the Euler controller is edited; the constraint stays as loaded, so the reopened scene
  // must show one marked record and one unmarked.
  Euler(merged)->SetOrder(EULERTYPE_YZX);
  SaveAndReopen("scene.kvs");
  INode* reopened = Node(L"Crate");
  ASSERT_NE(reopened, nullptr);
  Tab<RefAnim*> records;
  // Reopening replaces every object, so the records are looked up from the reopened controllers
  // and not through old pointers.
  FindRefAnimsOf(reopened->GetTMController()->GetRotationController(), records);
  ASSERT_EQ(records.Count(), 1);
  EXPECT_TRUE(records[0]->TestFlag(RefAnim::Modified));
  // Emptied so that the count of 1 below speaks of the constraint's records alone.
  records.ZeroCount();
  FindRefAnimsOf(reopened->GetTMController()->GetPositionController(), records);
  ASSERT_EQ(records.Count(), 1);
  RefAnim* constraintRecord = records[0];
  // The count captured from the loaded constraint: a structure message
  // with the count unchanged is no edit, a second target is.
  reopened->GetTMController()->GetPositionController()->NotifyDependents(FOREVER, PART_ALL,
                                                                         REFMSG_SUBANIM_STRUCTURE_CHANGED);
  EXPECT_FALSE(constraintRecord->TestFlag(RefAnim::Modified));
  // The count goes from 1 to 2. If the record had not captured the 1 after loading, either this
  // edit or the message before it would be judged wrongly.
  Targets(reopened)->AppendTarget(Node(L"Anchor"));
  EXPECT_TRUE(constraintRecord->TestFlag(RefAnim::Modified));
}

} // namespace
