// Who depends on a record's animatable: the local-dependency test and its
// cache, the references that move to a fresh animatable, and the owner and
// helper calls a record makes.
#include "RefAnimTestObjects.h"

#include "entry/PluginEntry.h"
#include "noderef/RefNode.h"
#include "noderef/SharedModStacks.h"
#include "objects/BoxObject.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "records/CollectingOwner.h"
#include "records/LocDepCache.h"
#include "records/RefBase.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

#include <gtest/gtest.h>

namespace {

// The fixture joins one record owner to one helper, and Track puts a record of that owner on an
// animatable. The first tests ask that record whether local content uses its animatable. Answers
// are kept under the helper's stamp, so a test that changes the scene and asks again about the
// same animatable must raise the stamp to have it walked anew. Later tests move references from an
// old animatable to a fresh one, alone or with its sub-animatables. The last ones check what a
// record passes to its owner and helper, how it finds its node, and how its changes are undone.
constexpr Class_ID kKeptClass(0x7E570030, 0);

// The record of a merged node, as the local-dependency test knows it (by its
// Class_ID), with nothing but the base record's behaviour.
class MergedNodeRecord : public RefBase {
public:
  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
};

// A kind whose reset re-makes it instead of keeping it.
class RemadeKind : public RefAnim {
public:
  // The different class is the one thing that sets it apart: ComputeState answers 2 or 1 for it,
  // where a plain RefAnim on a locally used object answers 0.
  Class_ID ClassID() override { return RefAnimClassID(0x7E59); }
};

// Tests reach the helper only by way of owner_, as records do. Records handed to Track are left to
// the owner and not deleted by the tests, while records put on nodes are kept in nodeRecords_ for
// the teardown.
class RefAnimDependents : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    // Operation state, transfer flag, undo buffer and scene are shared by the process, so each is
    // put back in case the test before stopped halfway.
    SetOperationState(Idle);
    SetTransferInProgress(FALSE);
    theHold.ClearUndoBuffer();
    GetCOREInterface()->ResetScene();
    helper_ = new TestHelper;
    owner_ = new TestOwner;
    owner_->helper = helper_;
  }
  void TearDown() override {
    SetOperationState(Idle);
    // The undo buffer goes before the records, because its entries can refer to records that are
    // deleted next.
    theHold.ClearUndoBuffer();
    owner_->DeleteThis();
    for (RefBase* r : nodeRecords_) r->DeleteThis();
    GetCOREInterface()->ResetScene();
    // The helper goes last: owner_ points to it, and records reach it through that owner.
    helper_->DeleteThis();
  }

  // The flags are set before the animatable, so the record already carries its state when it
  // binds. A caller may pass a record of another kind; by default a plain one is made.
  RefAnim* Track(ReferenceTarget* anim, int state = 0, RefAnim* record = nullptr) {
    if (!record) record = new RefAnim;
    owner_->Add(record);
    record->SetFlags(state, 0);
    record->SetAnim(anim);
    return record;
  }

  // A node of the scene holding object.
  static INode* LocalNode(Object* object) { return GetCOREInterface()->CreateObjectNode(object); }
  // The same, marked as merged: it carries a RefNode record.
  INode* MergedNode(Object* object) {
    // Only the RefNode class on a record that refers to the node makes it count as merged; the
    // node itself is made like a local one. The record is kept aside so that the teardown can
    // delete it.
    INode* node = LocalNode(object);
    auto* record = new MergedNodeRecord;
    record->ReplaceReference(0, node);
    nodeRecords_.push_back(record);
    return node;
  }

  // Carries the stamp under which answers are kept; tests raise it after changing the scene.
  TestHelper* helper_ = nullptr;
  TestOwner* owner_ = nullptr;
  // Records made for nodes. owner_ does not know them, so the teardown deletes them one by one.
  std::vector<RefBase*> nodeRecords_;
};

// The same object is asked about three times: on a merged node only, then also held by a local
// object, then with that local node deleted. The answer has to go from no to yes and back.
TEST_F(RefAnimDependents, LocalNodesCountMergedNodesDoNot) {
  auto* merged = new BoxObject;
  MergedNode(merged);
  RefAnim* record = Track(merged);
  EXPECT_FALSE(record->IsLocDep(merged)) << "its own merged node";

  // The "no" just given is kept under the current stamp; without this step the next question would
  // read it back instead of walking the dependents.
  helper_->stamp++;
  auto* holder = new RefHolder(1);
  // This makes the chain merged, holder, local node. The holder has no record of its own, so
  // following the dependents upwards ends at a node that is not merged.
  holder->ReplaceReference(0, merged);
  INode* local = LocalNode(holder);
  EXPECT_TRUE(record->IsLocDep(merged)) << "a local object on a local node";

  helper_->stamp++;
  GetCOREInterface()->DeleteNode(local);
  EXPECT_FALSE(record->IsLocDep(merged));
}

// Another owner's record on the same animatable is a dependent too, but it counts by its flags:
// with none or with Toggled it does not, with Modified it does.
TEST_F(RefAnimDependents, RecordsCountWhileTheyHoldForReal) {
  auto* anim = new TestFloatControl(1.0f, kKeptClass);
  RefAnim* asking = Track(anim);
  TestOwner other;
  auto* elsewhere = new RefAnim;
  other.Add(elsewhere);
  // From here the animatable has two records. The second carries no flags yet, so its hold is not
  // counted.
  elsewhere->SetAnim(anim);
  EXPECT_FALSE(asking->IsLocDep(anim));
  helper_->stamp++;
  elsewhere->SetFlags(RefAnim::Toggled, 0);
  EXPECT_FALSE(asking->IsLocDep(anim)) << "Toggled alone is no real dependency";
  helper_->stamp++;
  elsewhere->SetFlags(RefAnim::Modified, 0);
  EXPECT_TRUE(asking->IsLocDep(anim));

  // The asking record's own hold never counts: LocDep clears again once the
  // local dependents are gone.
  helper_->stamp++;
  // Taking Modified off leaves the asking record as the only one with a flag. If its own LocDep
  // counted, the flag would keep itself alive and Collect could not clear it.
  elsewhere->SetFlags(0, 0);
  asking->SetFlags(RefAnim::LocDep, 0);
  asking->Collect(nullptr);
  EXPECT_EQ(asking->GetFlags(), 0);
}

// An attribute is not held by nodes directly, so the question has to pass from the attribute
// through its container to the object that carries it.
TEST_F(RefAnimDependents, CustomAttributesStandForTheirCarrier) {
  auto* carrier = new BoxObject;
  carrier->AllocCustAttribContainer();
  auto* attribute = new ExtraDataAttrib;
  carrier->GetCustAttribContainer()->AppendCustAttrib(attribute);
  MergedNode(carrier);
  RefAnim* record = Track(attribute);
  EXPECT_FALSE(record->IsLocDep(attribute)) << "carried by a merged object";

  helper_->stamp++;
  auto* holder = new RefHolder(1);
  // The holder refers to the carrier and not to the attribute, so the answer can turn to yes only
  // by way of the carrier.
  holder->ReplaceReference(0, carrier);
  LocalNode(holder);
  EXPECT_TRUE(record->IsLocDep(attribute)) << "its carrier is used by a local object";
}

// Each row puts one dependent on one animatable and says whether a local object holds that
// dependent. The outcome hangs on both classes as well as on the local use.
TEST_F(RefAnimDependents, MonitorAndIgnoredClasses) {
  struct Case {
    Class_ID dependentClass;
    Class_ID animClass;
    bool usedLocally; // the dependent itself is held by a local object
    bool locDep;
  };
  // In the first two rows the animatable's class alone makes the answer yes, though nothing local
  // holds the dependent. The third row has the same dependent on an ordinary class and gives no.
  // In the fifth row the dependent's class is passed over, so even local use gives no. The other
  // rows simply follow the local use.
  const Case cases[] = {
      {Class_ID(0x2222, 0), Class_ID(0xC80, 0), false, true},
      {Class_ID(0x2222, 0), Class_ID(0x17356912, 0), false, true},
      {Class_ID(0x2222, 0), kKeptClass, false, false},
      {Class_ID(0x2222, 0), kKeptClass, true, true},
      {Class_ID(0x55293BB4, 0x4AD13DAD), kKeptClass, true, false},
      {Class_ID(0x7E570031, 0), kKeptClass, true, true},
      {Class_ID(0x7E570031, 0), kKeptClass, false, false},
  };
  for (const Case& c : cases) {
    helper_->stamp++;
    auto* anim = new TestAnim(REF_TARGET_CLASS_ID, c.animClass);
    auto* dependent = new TestAnim(REF_MAKER_CLASS_ID, c.dependentClass, {L"watched"});
    dependent->ReplaceReference(0, anim);
    if (c.usedLocally) {
      auto* holder = new RefHolder(1);
      holder->ReplaceReference(0, dependent);
      LocalNode(holder);
    }
    RefAnim* record = Track(anim);
    // The answer is a number, so it is turned into a truth value before it is compared with the
    // row.
    EXPECT_EQ(record->IsLocDep(anim) != 0, c.locDep)
        << std::hex << c.dependentClass.PartA() << " used locally " << c.usedLocally;
    // A dependent without a holder belongs to nothing in the scene, so the reset would not reach
    // it. One that is held is left to its holder.
    if (!c.usedLocally) dependent->DeleteThis();
  }
}

// Keeping answers has a price shown here: a scene change without a new stamp goes unseen. Whoever
// changes the dependents has to see to it that the stamp advances.
TEST_F(RefAnimDependents, AnswerIsCachedUntilTheHelperAdvancesItsStamp) {
  auto* merged = new BoxObject;
  MergedNode(merged);
  RefAnim* record = Track(merged);
  EXPECT_FALSE(record->IsLocDep(merged));

  // The scene changes here with the stamp left alone on purpose. A walk would now find the local
  // node, so a "no" below can only come from the cache.
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, merged);
  LocalNode(holder);
  EXPECT_FALSE(record->IsLocDep(merged)) << "answered from the cache";
  helper_->stamp++;
  EXPECT_TRUE(record->IsLocDep(merged)) << "walked again";
  EXPECT_TRUE(record->IsLocDep(merged)) << "the new answer is kept";
}

// The object names one owner and its cache for as long as it lives, and nested ones behave like a
// stack. Only the innermost is in force, and the one around it returns when the inner scope
// closes.
TEST_F(RefAnimDependents, ACollectingOwnerNamesItsHelpersAnswersToItsOwnRecordsOnly) {
  auto* otherHelper = new TestHelper;
  auto* other = new TestOwner;
  other->helper = otherHelper;
  LocDepCache* answers = &helper_->GetLocDepAnswers();
  LocDepCache* otherAnswers = &otherHelper->GetLocDepAnswers();
  {
    CollectingOwner outer(owner_, answers, nullptr);
    EXPECT_EQ(CollectingOwner::AnswersOf(owner_), answers);
    EXPECT_EQ(CollectingOwner::AnswersOf(other), nullptr) << "another owner's records ask their owner";
    {
      // A record of the first owner has the other owner's records collect.
      CollectingOwner inner(other, otherAnswers, nullptr);
      EXPECT_EQ(CollectingOwner::AnswersOf(other), otherAnswers);
      // The inner collect hides the outer one completely, even from the owner whose collect is
      // still under way. Getting null, that owner's records have to ask their owner for the
      // answers.
      EXPECT_EQ(CollectingOwner::AnswersOf(owner_), nullptr);
    }
    EXPECT_EQ(CollectingOwner::AnswersOf(owner_), answers) << "the outer collect goes on with its helper's answers";
  }
  EXPECT_EQ(CollectingOwner::AnswersOf(owner_), nullptr) << "nothing is named after the collect";
  EXPECT_EQ(CollectingOwner::AnswersOf(nullptr), nullptr);
  // The owner goes before the helper it points to, as in the teardown.
  other->DeleteThis();
  otherHelper->DeleteThis();
}

// A node record's collect searches its node's object chain before its
// records ask, and leaves its "no" for them to read only where it passed
// every dependent as their test does: a local user behind a class that the
// chain search passes over must still make the object's record locally
// depended on.
TEST_F(RefAnimDependents, TheChainSearchLeavesItsAnswerOnlyWhereTheRecordsWouldAgree) {
  // The chain search steps over dependents of this super class, while the records' own test
  // follows them. That difference is what the second case is built on.
  constexpr SClass_ID kSkippedByTheChainSearch = 0x8663DFA7;
  struct Case {
    const char* name;
    bool userBehindSkippedClass;
    bool locDep;
  };
  // In the second case the chain is object, skipped, holder, local node. The search stops short at
  // the skipped dependent and finds no outside user, yet the record's question must still reach
  // the local node and answer yes. A "no" left in the cache by the search would turn that into a
  // wrong answer.
  const Case cases[] = {{"NoOtherUser", false, false}, {"LocalUserBehindASkippedClass", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    helper_->stamp++;
    auto* object = new BoxObject;
    INode* node = LocalNode(object);
    auto* nodeRecord = new RefNode(node, nullptr);
    nodeRecords_.push_back(nodeRecord);
    if (c.userBehindSkippedClass) {
      auto* skipped = new TestAnim(kSkippedByTheChainSearch, Class_ID(0x7E570032, 0), {L"object"});
      skipped->ReplaceReference(0, object);
      auto* holder = new RefHolder(1);
      holder->ReplaceReference(0, skipped);
      LocalNode(holder);
    }
    RefAnim* record = Track(object);
    {
      // The scope surrounds the search only, and is given the cache of the helper that the tracked
      // record also asks. An answer left there during the search is therefore one that IsLocDep
      // could read afterwards.
      CollectingOwner collecting(nodeRecord, &helper_->GetLocDepAnswers(), node);
      Object* base = nullptr;
      // The search itself answers no in both cases, so only the record's question below tells them
      // apart.
      EXPECT_FALSE(ChainHasOutsideDependents(nodeRecord, object, base)) << "the chain search counts neither";
    }
    EXPECT_EQ(record->IsLocDep(object) != 0, c.locDep);
  }
}

// Each round gets a "no" for an object, deletes it, and makes another that a local node does use.
// The stamp is not raised in between, since a new stamp would empty the cache and prove nothing.
TEST_F(RefAnimDependents, AnAnimatableMadeAfterADeletedOneIsWalkedAfresh) {
  // Answers are kept for the helper's stamp: one given for a deleted
  // animatable must not stand for the next one made under the same stamp,
  // wherever the host puts it.
  for (int round = 0; round < 3; ++round) {
    auto* gone = new BoxObject;
    RefAnim* asking = Track(gone);
    EXPECT_FALSE(asking->IsLocDep(gone)) << "nothing uses it";
    gone->DeleteThis();

    auto* made = new BoxObject;
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, made);
    LocalNode(holder);
    // An answer still filed under the deleted object would come out here as no. Three rounds give
    // the host more chances to reuse a place.
    EXPECT_TRUE(Track(made)->IsLocDep(made)) << "round " << round;
  }
}

// Collect sets LocDep on an unchanged record whose animatable has local users. ComputeState then
// decides what a reset does: 0 keeps the record, 1 drops it, 2 makes it anew.
TEST_F(RefAnimDependents, CollectAndResetDecisions) {
  auto* merged = new BoxObject;
  MergedNode(merged);
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, merged);
  LocalNode(holder);

  RefAnim* plain = Track(merged);
  // The hold is opened around Collect so that any undo entry it made would be counted below.
  theHold.Begin();
  plain->Collect(nullptr);
  theHold.Accept(L"collect");
  EXPECT_EQ(plain->GetFlags(), RefAnim::LocDep);
  EXPECT_EQ(theHold.UndoCount(), 0) << "collecting leaves no undo record";

  // The animatable is the same, locally used one, so LocDep would be added here if Modified did
  // not stop the collect.
  RefAnim* modified = Track(merged, RefAnim::Modified);
  modified->Collect(nullptr);
  EXPECT_EQ(modified->GetFlags(), RefAnim::Modified) << "a changed record is not collected";

  // The plain record is its own kind: reset keeps it, bits cleared.
  EXPECT_EQ(plain->ComputeState(), 0);
  // Keeping the record clears its flags, which takes off the LocDep set by the collect above.
  EXPECT_EQ(plain->GetFlags(), 0);
  // Another kind is re-made while local objects depend on it, dropped otherwise.
  RefAnim* remade = Track(merged, RefAnim::Modified, new RemadeKind);
  EXPECT_EQ(remade->ComputeState(), 2);
  // Nothing else refers to this control, so there is no local user to make the record anew for and
  // the result is 1. Its Modified flag stays as it was.
  RefAnim* dropped = Track(new TestFloatControl(0.0f, kKeptClass), RefAnim::Modified, new RemadeKind);
  EXPECT_EQ(dropped->ComputeState(), 1);
  EXPECT_EQ(dropped->GetFlags(), RefAnim::Modified);
}

// ---------------------------------------------------------------------------
// References that move.

TEST_F(RefAnimDependents, LocDepRebindTakesLocalReferencesAlong) {
  // LocDep says that local objects use the animatable. When the record then gets a fresh one of
  // the same class, those users have to move with it, or they would stay on the old one and keep
  // it alive.
  auto* old = new TestFloatControl(1.0f, kKeptClass);
  auto* local = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570032, 0), {L"uses"});
  local->ReplaceReference(0, old);
  // Taken now because the pointer may not be used once the animatable is gone; a handle can still
  // be looked up and then gives null.
  const AnimHandle oldHandle = Animatable::GetHandleByAnim(old);

  // Track sets LocDep before it binds, so the flag is already in place when the rebind below
  // happens.
  RefAnim* record = Track(old, RefAnim::LocDep);
  auto* fresh = new TestFloatControl(2.0f, kKeptClass);
  SetOperationState(Loading);
  record->SetAnim(fresh);
  SetOperationState(Idle);
  EXPECT_EQ(local->GetReference(0), fresh);
  EXPECT_EQ(record->GetAnim(), fresh);
  EXPECT_EQ(Animatable::GetAnimByHandle(oldHandle), nullptr) << "the old animatable stayed alive";
  EXPECT_EQ(record->GetLastOperation(), 124);

  // Without LocDep, or to another class, the local object keeps its reference.
  auto* again = new TestFloatControl(3.0f, kKeptClass);
  // The class still matches, and the record has Modified instead of LocDep. The local object
  // therefore stays on fresh while the record goes on to again.
  record->SetFlags(0, 0);
  record->SetFlags(RefAnim::Modified, 0);
  record->SetAnim(again);
  EXPECT_EQ(local->GetReference(0), fresh);
  auto* otherClass = new TestFloatControl(4.0f, Class_ID(0x7E570033, 0));
  // Now the flag is back but the class differs, so the users stay where they are. Both conditions
  // have to hold for a move.
  record->SetFlags(RefAnim::LocDep, 0);
  record->SetAnim(otherClass);
  EXPECT_EQ(local->GetReference(0), fresh);
  EXPECT_EQ(record->GetAnim(), otherClass);
  // This object was never put in the scene, so the reset would not free it.
  local->DeleteThis();
}

// Old and new are trees of the same shape: slot 0 holds a control, slot 1 a middle level with a
// leaf. Outside users sit on the old parent, the old sub and the old leaf, so each level has a
// reference that ought to move.
TEST_F(RefAnimDependents, DeepReplaceMovesSubAnimatablesOfTheSameClassToo) {
  auto* oldSub = new TestFloatControl(1.0f, kKeptClass);
  auto* oldParent = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570034, 0), {L"Sub", L"Middle"});
  oldParent->ReplaceReference(0, oldSub);
  auto* newSub = new TestFloatControl(2.0f, kKeptClass);
  auto* newParent = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570034, 0), {L"Sub", L"Middle"});
  newParent->ReplaceReference(0, newSub);
  auto* usesSub = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570035, 0), {L"a"});
  usesSub->ReplaceReference(0, oldSub);
  auto* usesParent = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570035, 0), {L"b"});
  usesParent->ReplaceReference(0, oldParent);
  // A second level below, with two users besides its parent.
  auto* oldLeaf = new TestFloatControl(3.0f, kKeptClass);
  auto* oldMiddle = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570039, 0), {L"Leaf"});
  oldMiddle->ReplaceReference(0, oldLeaf);
  auto* newLeaf = new TestFloatControl(4.0f, kKeptClass);
  auto* newMiddle = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570039, 0), {L"Leaf"});
  newMiddle->ReplaceReference(0, newLeaf);
  oldParent->ReplaceReference(1, oldMiddle);
  newParent->ReplaceReference(1, newMiddle);
  // There are two users on purpose: moving a reference changes the list of dependents being gone
  // through, and with a single user a walk that stopped early would not show.
  auto* firstLeafUser = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570035, 0), {L"c"});
  firstLeafUser->ReplaceReference(0, oldLeaf);
  auto* secondLeafUser = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570035, 0), {L"d"});
  secondLeafUser->ReplaceReference(0, oldLeaf);
  RefAnim* record = Track(newParent);

  // Only the two roots are named. The pairs below them are found by walking both trees, so oldSub
  // meets newSub and oldLeaf meets newLeaf.
  record->ReplaceAnim(oldParent, newParent);
  EXPECT_EQ(usesParent->GetReference(0), newParent);
  EXPECT_EQ(usesSub->GetReference(0), newSub) << "the sub-animatable's user moved as well";
  // The new tree has to keep its own parts; only users from outside are redirected.
  EXPECT_EQ(newParent->GetReference(0), newSub);
  EXPECT_EQ(firstLeafUser->GetReference(0), newLeaf);
  EXPECT_EQ(secondLeafUser->GetReference(0), newLeaf) << "every user of a deeper level moved";
  usesSub->DeleteThis();
  usesParent->DeleteThis();
  firstLeafUser->DeleteThis();
  secondLeafUser->DeleteThis();
}

// Having the same class is needed but not always enough: some classes are refused outright or
// depend on whether the animatable can be copied.
TEST_F(RefAnimDependents, SameClassReplacementRules) {
  auto* pblockOwner = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x848361CB, 0x913CC083));
  struct Case {
    SClass_ID sc;
    Class_ID id;
    BOOL copyable;
    bool answer;
  };
  // The first two rows differ only in copyable, and for an ordinary class that changes nothing.
  // The next two classes are refused when not copyable. The last two rows share one class, where
  // copyable alone turns the answer from no to yes.
  const Case cases[] = {
      {CTRL_FLOAT_CLASS_ID, kKeptClass, TRUE, true},
      {CTRL_FLOAT_CLASS_ID, kKeptClass, FALSE, true},
      {CTRL_FLOAT_CLASS_ID, Class_ID(0x72930021, 0x06951211), FALSE, false},
      {0x9005, Class_ID(0x69F672C0, 0x27927AFA), FALSE, false},
      {CTRL_ROTATION_CLASS_ID, Class_ID(0x19357028, 0x428C5294), FALSE, false},
      {CTRL_ROTATION_CLASS_ID, Class_ID(0x19357028, 0x428C5294), TRUE, true},
  };
  for (const Case& c : cases) {
    TestAnim a(c.sc, c.id);
    TestAnim b(c.sc, c.id);
    a.copyable = c.copyable;
    EXPECT_EQ(CanReplaceSameClass(&a, &b, pblockOwner) != 0, c.answer) << std::hex << c.id.PartA();
  }
  TestAnim a(CTRL_FLOAT_CLASS_ID, kKeptClass);
  // The super class matches and only the Class_ID differs, which is enough for a refusal. A null
  // on either side is answered with no as well.
  TestAnim other(CTRL_FLOAT_CLASS_ID, Class_ID(0x7E570036, 0));
  EXPECT_FALSE(CanReplaceSameClass(&a, &other, nullptr));
  EXPECT_FALSE(CanReplaceSameClass(nullptr, &a, nullptr));
  EXPECT_FALSE(CanReplaceSameClass(&a, nullptr, nullptr));
  pblockOwner->DeleteThis();
}

TEST_F(RefAnimDependents, ShallowReplaceLeavesDerivedObjectsOfTheSecondFamily) {
  auto* old = new TestFloatControl(1.0f, kKeptClass);
  auto* fresh = new TestFloatControl(2.0f, kKeptClass);
  auto* user = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570037, 0), {L"a"});
  // Unlike user, this dependent has super class 0xC, and it must keep its reference to the old
  // control.
  auto* keeper = new TestAnim(0xC, Class_ID(0x7E570038, 0), {L"b"});
  user->ReplaceReference(0, old);
  keeper->ReplaceReference(0, old);
  RefAnim* record = Track(fresh);
  // The record is already on fresh, so what remains to be moved are the other dependents of old.
  record->ReplaceAnimShallow(old, fresh, nullptr);
  EXPECT_EQ(user->GetReference(0), fresh);
  EXPECT_EQ(keeper->GetReference(0), old);
  user->DeleteThis();
  keeper->DeleteThis();
}

// ---------------------------------------------------------------------------
// Owner and helper.

TEST_F(RefAnimDependents, MarkingAndTheOwnersPathCleanUp) {
  // Two records share one animatable, so the test can tell marking a single record from marking
  // through the animatable.
  auto* anim = new TestFloatControl(1.0f, kKeptClass);
  RefAnim* first = Track(anim);
  RefAnim* second = Track(anim);
  first->SetPath(PathOf({L"TM", L"Position"}));
  first->SetPathByNumber(NumbersOf({3, 1}), FALSE);

  theHold.Begin();
  // Besides setting its flag, the record hands its path to the owner, which is to remove the
  // records made needless by it.
  first->MarkModified();
  theHold.Accept(L"mark");
  EXPECT_EQ(first->GetFlags(), RefAnim::Modified);
  ASSERT_EQ(owner_->deleted.size(), 1u);
  EXPECT_EQ(owner_->deleted[0].names, PathOf({L"TM", L"Position"}));
  EXPECT_EQ(owner_->deleted[0].numbers, NumbersOf({3, 1}));
  // The record names itself as the exception, since its own path matches too and it must survive
  // the clean-up.
  EXPECT_EQ(owner_->deleted[0].except, first);
  EXPECT_EQ(second->GetFlags(), 0);

  theHold.Begin();
  second->MarkDependentsModified();
  theHold.Accept(L"mark all");
  EXPECT_EQ(second->GetFlags(), RefAnim::Modified);
  // One undo takes back the last accepted hold only: second loses its flag, while first keeps the
  // Modified set in the hold before.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(second->GetFlags(), 0);
  EXPECT_EQ(first->GetFlags(), RefAnim::Modified);

  Tab<RefAnim*> found;
  FindRefAnimsOf(anim, found);
  EXPECT_EQ(found.Count(), 2);
  EXPECT_TRUE(HasRefAnims(anim));
  // The owner is an animatable too, but no record tracks it.
  EXPECT_FALSE(HasRefAnims(owner_));
}

// Reattaching cuts the last step off the path, lets go of the animatable and asks the owner for a
// record one level up.
TEST_F(RefAnimDependents, ReattachingMovesTheRecordToItsParentLevel) {
  auto* sub = new TestFloatControl(1.0f, kKeptClass);
  auto* level = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570039, 0), {L"Sub"});
  level->ReplaceReference(0, sub);
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E57003A, 0), {L"Level"});
  root->ReplaceReference(0, level);
  owner_->SetTarget(root);

  RefAnim* single = Track(sub);
  single->SetPath(PathOf({L"Level"}));
  single->SetPathByNumber(NumbersOf({1}), FALSE);
  // With a single step there is no level between this record and the owner's target, so the owner
  // is not asked for anything.
  single->ReattachToParent();
  EXPECT_TRUE(owner_->addedForPath.empty()) << "a one-level path stays";

  RefAnim* record = Track(sub);
  record->SetPath(PathOf({L"Level", L"Sub"}));
  record->SetPathByNumber(NumbersOf({1, 1}), FALSE);
  record->ReattachToParent();
  // The path {Level, Sub} with numbers {1, 1} becomes {Level} with {1}, and the animatable found
  // there is level. The old record is left empty.
  EXPECT_EQ(record->GetAnim(), nullptr);
  ASSERT_EQ(owner_->addedForPath.size(), 1u);
  EXPECT_EQ(owner_->addedForPath[0].anim, level);
  EXPECT_EQ(owner_->addedForPath[0].names, PathOf({L"Level"}));
  EXPECT_EQ(owner_->addedForPath[0].numbers, NumbersOf({1}));
}

// What makes a duplicate is another record of the same owner that already tracks the animatable at
// the same numbers. An equal path alone is not enough.
TEST_F(RefAnimDependents, ASecondRecordOfTheSameOwnerAtTheSamePlaceIsADuplicate) {
  auto* sub = new TestFloatControl(1.0f, kKeptClass);
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E57003B, 0), {L"Sub"});
  root->ReplaceReference(0, sub);
  owner_->SetTarget(root);
  auto* first = new RefAnim;
  owner_->Add(first);
  first->SetPath(PathOf({L"Sub"}));
  first->SetPathByNumber(NumbersOf({1}), FALSE);
  RefAnim* second = new RefAnim;
  owner_->Add(second);
  second->SetPath(PathOf({L"Sub"}));
  second->SetPathByNumber(NumbersOf({1}), FALSE);

  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int sub_index = -1;
  int tab = -1;
  PathNumbers used;
  // The first record has the same path but no animatable yet, so the place counts as free.
  EXPECT_TRUE(second->GetAnimByPath(root, found, parent, sub_index, tab, used)) << "nobody tracks it yet";
  EXPECT_EQ(found, sub);
  // From here the place is taken, and the same lookup by the second record has to fail.
  first->SetAnim(sub);
  EXPECT_FALSE(second->GetAnimByPath(root, found, parent, sub_index, tab, used));
  EXPECT_EQ(found, sub) << "the outputs stay filled";
  EXPECT_EQ(used, NumbersOf({1}));
  EXPECT_TRUE(second->IsDuplicatePath(sub, NumbersOf({1})));
  EXPECT_FALSE(second->IsDuplicatePath(sub, NumbersOf({2})));
  EXPECT_FALSE(first->IsDuplicatePath(sub, NumbersOf({1}))) << "a record is no duplicate of itself";
  TestOwner stranger;
  auto* foreign = new RefAnim;
  stranger.Add(foreign);
  foreign->SetAnim(sub);
  // Same animatable and same numbers, but the record that holds the place belongs to owner_, so it
  // does not count for the stranger's record.
  EXPECT_FALSE(foreign->IsDuplicatePath(sub, NumbersOf({1}))) << "another owner's record is no duplicate";
}

// A record keeps no helper of its own: it asks its owner each time, so the answers change with the
// owner and fall back to null or 0 without one.
TEST_F(RefAnimDependents, HelperCallsGoThroughTheOwner) {
  RefAnim* record = Track(new TestFloatControl(1.0f, kKeptClass));
  EXPECT_EQ(record->GetHelper(), helper_);
  EXPECT_EQ(record->GetLocDepStamp(), helper_->stamp);
  record->RegisterWithHelper();
  EXPECT_EQ(helper_->registered, std::vector<RefAnim*>{record});
  record->HelperNotifyName(L"Camera01.Target");
  EXPECT_EQ(helper_->namesKept, std::vector<std::wstring>{L"Camera01.Target"});
  INode* node = LocalNode(new BoxObject);
  record->HelperNotifyAnim(node, L"Target");
  ASSERT_EQ(helper_->added.size(), 1u);
  EXPECT_EQ(helper_->added[0].first, node);
  owner_->persist = TRUE;
  EXPECT_TRUE(record->IsPersistReference());
  EXPECT_EQ(record->GetOwner(), owner_);
  EXPECT_EQ(record->GetRefNode(), nullptr) << "the owner is no RefNode";
  EXPECT_EQ(record->GetNode(), nullptr);

  // The owner a record asks follows every change of owner, whether the owner
  // comes as a plain maker or as a record owner.
  auto* otherHelper = new TestHelper;
  // A stamp of 7 makes it visible which helper answered.
  otherHelper->stamp = 7;
  TestOwner other;
  other.helper = otherHelper;
  // The cast selects the form of SetOwner that takes a plain maker. The record still has to find
  // out that this maker is a record owner, or it could not reach the helper.
  record->SetOwner(static_cast<ReferenceMaker*>(&other));
  EXPECT_EQ(record->GetHelper(), otherHelper);
  EXPECT_EQ(record->GetLocDepStamp(), 7);
  record->SetOwner(nullptr);
  EXPECT_EQ(record->GetHelper(), nullptr);
  EXPECT_EQ(record->GetLocDepStamp(), 0);
  record->SetOwner(owner_);
  EXPECT_EQ(record->GetLocDepStamp(), helper_->stamp);
  otherHelper->DeleteThis();

  // A record without an owner has no one to ask: each call has to return its empty answer or do
  // nothing, and must not go through a null owner.
  auto* orphan = new RefAnim;
  EXPECT_EQ(orphan->GetHelper(), nullptr);
  EXPECT_EQ(orphan->GetLocDepStamp(), 0);
  EXPECT_FALSE(orphan->IsPersistReference());
  EXPECT_EQ(orphan->HelperNotifyAnim(node, L"x"), nullptr);
  orphan->RegisterWithHelper();
  // Still the one entry from before, so the orphan did not register.
  EXPECT_EQ(helper_->registered.size(), 1u);
  orphan->DeleteThis();
}

// The counterpart of the plain owner above: when the owner is a RefNode, the record can name it
// and reach the node it refers to.
TEST_F(RefAnimDependents, RecordOfANodeRecordKnowsItsNode) {
  INode* node = LocalNode(new BoxObject);
  auto* nodeRecord = new RefNode;
  nodeRecords_.push_back(nodeRecord);
  nodeRecord->ReplaceReference(0, node);
  auto* record = new RefAnim;
  record->SetOwner(nodeRecord);
  EXPECT_EQ(record->GetRefNode(), nodeRecord);
  EXPECT_EQ(record->GetNode(), node);
  EXPECT_EQ(record->GetOwnerTarget(), node);
  // The record was given its owner directly and never added to the owner's list, so it is deleted
  // here.
  record->DeleteThis();
}

TEST_F(RefAnimDependents, RenumberingIsUndoneWhileTheRecordLives) {
  RefAnim* record = Track(new TestFloatControl(1.0f, kKeptClass));
  // Passing FALSE leaves no undo entry. The first numbers are thus the state that the undo below
  // returns to.
  record->SetPathByNumber(NumbersOf({1, 2}), FALSE);
  theHold.Begin();
  record->SetPathByNumber(NumbersOf({1, 3}), TRUE);
  theHold.Accept(L"renumber");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({1, 2}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({1, 3}));

  // A record gone by the time of the undo is left alone.
  auto* gone = new RefAnim;
  theHold.Begin();
  gone->SetPathByNumber(NumbersOf({4}), TRUE);
  theHold.Accept(L"renumber");
  // The undo entry outlives the record, so it has to notice that the record is gone; the undo
  // still reports success.
  gone->DeleteThis();
  EXPECT_TRUE(theHold.Undo());
}

} // namespace
