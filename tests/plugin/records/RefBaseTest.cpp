// RefBase, the record of one scene object: how it hangs on its target, its
// RefAnim table (adding, pruning, dropping by path, renewing on reset,
// cloning), which references count as real, its chunks in a scene file, its
// info texts, its script mixin, and how failures of its records and of its
// message handling are reported.
#include "RefBaseFixture.h"
#include "plugin/support/RecordChunks.h"

#include "host/support/TestAnimatables.h"
#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"
#include "objects/BoxObject.h"
#include "records/RefBaseInterface.h"
#include "records/RefSubAnim.h"

#include <gmock/gmock.h>

#include <functional>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A record whose collect fails, the way a kind touching a broken animatable
// would.
class FailingRefAnim : public RefAnim {
public:
  // maxException selects which of two failures Collect raises: a host MAXException, whose text
  // must reach the report, or a standard exception, whose text must stay out of it.
  // RecordFailuresNameTheRecordThatFailed needs both.
  explicit FailingRefAnim(bool maxException) : maxException_(maxException) {}
  void Collect(Animatable*) override {
    if (maxException_) throw MAXException(L"disk on fire", 0);
    throw std::runtime_error("not a host error");
  }

private:
  bool maxException_;
};

// A target whose sub-animatables cannot be read once broken.
class BreakableAnim : public TestAnim {
public:
  // One named part with a null child is enough: it gives a walk over the sub-animatables a reason
  // to call SubAnim, which is where the failure sits.
  BreakableAnim() { AddSubPlain(L"Part", nullptr); }
  Animatable* SubAnim(int i) override {
    // Thrown before the base class is asked, so a broken target fails at the first part that is
    // read.
    if (broken) throw MAXException(L"sub-animatable unreadable", 0);
    return TestAnim::SubAnim(i);
  }
  // Starts out false so that a record can be attached and build its tree normally; a test sets it
  // afterwards to make the next refresh fail.
  bool broken = false;
};

// Adds two builders to the fixture: a scene node to use as target, and a table entry made of
// nothing but paths and flags. Tests that need an entry tied to an animatable go through
// MakeRefAnim instead.
class RefBaseTest : public RefBaseFixture {
protected:
  INode* BoxNode(const MCHAR* name) {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(name);
    return node;
  }
  // A plain record at a path, added to record's table.
  static RefAnim* AddAt(RefBase* record, const PathNames& names, const PathNumbers& numbers, int state = 0) {
    // The table's reference is what keeps this entry alive, so the returned pointer is good only
    // until the entry is dropped. A test that looks at an entry after dropping it takes its
    // AnimHandle beforehand.
    auto* anim = new RefAnim;
    anim->SetPath(names);
    anim->SetPathByNumber(numbers, FALSE);
    anim->SetFlags(state, 0);
    record->AddRefAnim(anim);
    return anim;
  }
};

TEST_F(RefBaseTest, HangsOnItsTargetAndMovesWithReferenceZero) {
  INode* first = BoxNode(L"First");
  INode* second = BoxNode(L"Second");
  auto* record = KeepRecord(new RefBase);
  // Reference 0 is the target. Table entries follow it, so entry i sits in reference slot i + 1;
  // the tests below rely on that offset.
  ASSERT_EQ(record->ReplaceReference(0, first), REF_SUCCEED);
  EXPECT_EQ(FindRefBase(first), record);
  EXPECT_EQ(record->GetTarget(), first);

  // Begin and Accept make the move one undo step. Both nodes are checked after every step, because
  // FindRefBase starts from the node: a move has to take the property off one and put it on the
  // other.
  theHold.Begin();
  record->ReplaceReference(0, second);
  theHold.Accept(L"retarget");
  EXPECT_EQ(FindRefBase(first), nullptr);
  EXPECT_EQ(FindRefBase(second), record);

  theHold.Undo();
  EXPECT_EQ(FindRefBase(first), record) << "undo puts the property back on the old target";
  EXPECT_EQ(FindRefBase(second), nullptr);
  // Redo leaves second as the target, which is what the deletion below depends on.
  theHold.Redo();
  EXPECT_EQ(FindRefBase(second), record);

  // The target goes first: the record lives on without it.
  GetCOREInterface()->DeleteNode(second);
  EXPECT_EQ(record->GetTarget(), nullptr);
  EXPECT_EQ(FindRefBase(first), nullptr);

  // The record goes first: its target no longer finds it.
  record->ReplaceReference(0, first);
  // The handle is taken while the record lives, since the pointer is useless after the deletion.
  // The holder node has the only lasting reference to the record, so deleting that node deletes
  // the record too.
  const AnimHandle h = Animatable::GetHandleByAnim(record);
  GetCOREInterface()->DeleteNode(Node(L"RecordHolder"));
  EXPECT_FALSE(Alive(h));
  EXPECT_EQ(FindRefBase(first), nullptr);
}

TEST_F(RefBaseTest, ReferenceSlotsOutsideTheTableAnswerNullAndChangeNothing) {
  auto* record = KeepRecord(new RefBase);
  RefAnim* only = AddAt(record, Names({L"TM"}), Numbers({3}));
  record->AddRefAnim(nullptr);
  // Two entries, one of them null, plus the target make three references: slot 0 is the target,
  // slot 1 is only, slot 2 is the null entry. Slot 3 is therefore the first one outside.
  EXPECT_EQ(record->NumRefs(), 3);
  EXPECT_EQ(record->GetReference(1), only);
  EXPECT_EQ(only->GetOwner(), record);
  EXPECT_EQ(record->GetReference(2), nullptr);
  EXPECT_EQ(record->GetReference(3), nullptr);
  EXPECT_EQ(record->GetReference(-1), nullptr);
  auto* stray = new RefAnim;
  // The refused object gets no owner and no reference, so the test has to delete it itself.
  record->SetReference(3, stray);
  EXPECT_EQ(record->NumRefs(), 3);
  EXPECT_EQ(stray->GetOwner(), nullptr);
  stray->DeleteThis();

  // A record that leaves its slot loses its owner.
  const AnimHandle h = Animatable::GetHandleByAnim(only);
  // The open hold matters: without it nothing would reference the entry after DeleteReference, and
  // reading its owner two lines on would touch a freed object.
  theHold.Begin();
  record->DeleteReference(1);
  theHold.Accept(L"drop");
  EXPECT_EQ(only->GetOwner(), nullptr) << "kept alive by the undo record";
  theHold.Undo();
  ASSERT_TRUE(Alive(h));
  EXPECT_EQ(record->GetReference(1), only);
  // Undo has to restore both directions, the slot's pointer to the entry and the entry's pointer
  // back to its owner.
  EXPECT_EQ(only->GetOwner(), record);
}

TEST_F(RefBaseTest, ScriptMixinCountsAndHandsOutTheRecords) {
  auto* record = KeepRecord(new RefBase);
  RefAnim* first = AddAt(record, Names({L"TM"}), Numbers({3}));
  record->AddRefAnim(nullptr);
  // GetInterface answers a base type, and the cast gives access to Invoke, the route a script call
  // takes.
  auto* fpi = dynamic_cast<FPInterface*>(record->GetInterface(REFBASE_INTERFACE_ID));
  ASSERT_NE(fpi, nullptr);
  EXPECT_EQ(fpi->GetDesc()->internal_name, L"RefBase");

  FPValue result;
  ASSERT_EQ(fpi->Invoke(RefBaseInterface::kNumRefAnims, result), FPS_OK);
  // The null entry counts too, so a script looping up to this number has to expect null records.
  EXPECT_EQ(result.i, 2);
  struct Case {
    int index;
    ReferenceTarget* expected;
  };
  // These are table indices, not reference slots: index 0 is the entry in slot 1. A null entry and
  // an index outside the table look the same to the caller, a null result with FPS_OK.
  for (const Case& c : {Case{0, first}, Case{1, nullptr}, Case{-1, nullptr}, Case{2, nullptr}}) {
    FPParams args{FPValue(TYPE_INT, c.index)};
    FPValue anim;
    ASSERT_EQ(fpi->Invoke(RefBaseInterface::kGetRefAnim, anim, &args), FPS_OK);
    EXPECT_EQ(anim.r, c.expected) << "index " << c.index;
  }
  // An unknown function id is answered with a status code, whereas a known function called without
  // its argument raises an exception, as the next call shows.
  EXPECT_EQ(fpi->Invoke(2, result), FPS_NO_SUCH_FUNCTION);
  try {
    fpi->Invoke(RefBaseInterface::kGetRefAnim, result);
    FAIL() << "a call without its argument must fail";
  } catch (const MAXException& e) {
    EXPECT_EQ(e.ErrorMessage(), L"Argument index out of bounds, passed into a MaxSDK::Array::at()");
  }
}

TEST_F(RefBaseTest, PruningDropsEmptyAndUnchangedEntries) {
  auto* record = KeepRecord(new RefBase);
  RefAnim* unchanged = AddAt(record, Names({L"TM"}), Numbers({3}));
  record->AddRefAnim(nullptr);
  RefAnim* modified = AddAt(record, Names({L"BO"}), Numbers({4}), RefAnim::Modified);
  // Taken before pruning, because unchanged may not be dereferenced once it has been dropped.
  const AnimHandle h = Animatable::GetHandleByAnim(unchanged);

  // With TRUE even the null entry stays, so indices do not move. IsOverridden holds because of the
  // one entry that carries Modified.
  record->PruneRefAnims(TRUE);
  EXPECT_EQ(record->NumRefAnims(), 3) << "keepAll keeps everything";
  EXPECT_TRUE(record->IsOverridden());
  // Here the table is compacted, unlike in DeleteRefAnimsUnderPath: modified moves from index 2 to
  // 0, and so from reference slot 3 to slot 1.
  record->PruneRefAnims(FALSE);
  ASSERT_EQ(record->NumRefAnims(), 1);
  EXPECT_EQ(record->GetRefAnim(0), modified);
  EXPECT_EQ(record->GetReference(1), modified);
  EXPECT_FALSE(Alive(h)) << "a dropped record nothing else holds is freed";
}

// More entries than the room a record keeps for the usual table: the table
// moves to the heap with every entry, slot and owner in place, and drops
// entries from the middle of it as from a short one.
TEST_F(RefBaseTest, KeepsATableLongerThanTheUsualOne) {
  auto* record = KeepRecord(new RefBase);
  std::vector<RefAnim*> added;
  // Every third entry is marked Modified: 0, 3, 6, 9, 12, 15 and 18. Those seven survive the
  // pruning below, and the dropped ones lie between them rather than at one end.
  for (int i = 0; i < 19; ++i)
    added.push_back(AddAt(record, Names({L"Level"}), Numbers({i}), i % 3 == 0 ? RefAnim::Modified : 0));
  ASSERT_EQ(record->NumRefAnims(), 19);
  // Nineteen entries plus the target's slot.
  ASSERT_EQ(record->NumRefs(), 20);
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(record->GetReference(i + 1), added[i]) << i;
    EXPECT_EQ(added[i]->GetOwner(), record) << i;
  }
  EXPECT_EQ(record->GetRefAnims().Count(), 19);

  record->PruneRefAnims(FALSE);
  ASSERT_EQ(record->NumRefAnims(), 7);
  // Survivors keep their order: index 2 now holds added[6], index 6 holds added[18].
  for (int i = 0; i < 7; ++i) EXPECT_EQ(record->GetRefAnim(i), added[i * 3]) << i;
  EXPECT_EQ(record->GetRefAnim(7), nullptr);
  // Seven entries fill slots 1 to 7, so a new one must land in slot 8. A stale count from before
  // the pruning would put it elsewhere.
  RefAnim* late = AddAt(record, Names({L"Late"}), Numbers({19}));
  EXPECT_EQ(record->GetReference(8), late);
}

TEST_F(RefBaseTest, DeletesTheRecordsUnderAPath) {
  auto* record = KeepRecord(new RefBase);
  RefAnim* tm = AddAt(record, Names({L"TM"}), Numbers({3}));
  AddAt(record, Names({L"TM", L"Position"}), Numbers({3, 1}));
  RefAnim* otherName = AddAt(record, Names({L"BO"}), Numbers({3}));
  RefAnim* otherNumber = AddAt(record, Names({L"TM"}), Numbers({4}));

  // An entry goes only when name and number both match. The first two entries match TM and 3, but
  // the first is spared as the exception; the third shares just the number and the fourth just the
  // name.
  record->DeleteRefAnimsUnderPath(Names({L"TM"}), Numbers({3}), tm);
  Tab<RefAnim*> left = record->GetRefAnims();
  ASSERT_EQ(left.Count(), 4) << "entries become null, the table keeps its size";
  EXPECT_EQ(left[0], tm) << "the exception stays";
  EXPECT_EQ(left[1], nullptr);
  EXPECT_EQ(left[2], otherName) << "another first name stays";
  EXPECT_EQ(left[3], otherNumber);

  // With no names given, the number 3 alone selects, so otherName goes this time. tm goes as well,
  // since no exception is passed. The already null entry at index 1 has to be stepped over.
  record->DeleteRefAnimsUnderPath(PathNames(), Numbers({3}), nullptr);
  left = record->GetRefAnims();
  EXPECT_EQ(left[0], nullptr) << "without names the numbers decide";
  EXPECT_EQ(left[2], nullptr);
  EXPECT_EQ(left[3], otherNumber);
}

TEST_F(RefBaseTest, MakesRecordsOnlyOfTheKindAskedFor) {
  INode* box = BoxNode(L"Box");
  auto* record = KeepRecord(new RefBase);
  record->ReplaceReference(0, box);
  Control* tm = box->GetTMController();

  // MakeRefAnim sets owner, paths and flags but does not put the record in the table; the caller
  // does that with AddRefAnim, here only after the checks.
  RefAnim* plain = record->MakeRefAnim(0x10001, tm, Names({L"TM"}), Numbers({3}), RefAnim::Modified);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetAnim(), tm);
  EXPECT_EQ(plain->GetOwner(), record);
  EXPECT_EQ(plain->GetFlags(), RefAnim::Modified);
  EXPECT_EQ(plain->GetPath(), Names({L"TM"}));
  EXPECT_EQ(plain->GetPathByNumber(), Numbers({3}));
  record->AddRefAnim(plain);

  // A plain record reports 0x10001, so asked for with the force-apply code
  // it is dropped again; the table keeps a null entry where it was to go.
  const std::size_t before = box->GetTMController()->Dependents().size();
  // The count in before already includes the reference held by plain, so an equal count afterwards
  // means that the rejected record left no dependent behind on the controller.
  RefAnim* forced = record->MakeRefAnim(0x110013, tm, Names({L"TM"}), Numbers({3}), 0);
  EXPECT_EQ(forced, nullptr);
  EXPECT_EQ(tm->Dependents().size(), before) << "the dropped record let go of the animatable";
  record->AddRefAnim(forced);
  EXPECT_EQ(record->NumRefAnims(), 2);
  EXPECT_EQ(record->GetRefAnim(1), nullptr);
  EXPECT_EQ(record->MakeRefAnim(0x20000, tm, Names({L"TM"}), Numbers({3}), 0), nullptr) << "no record kind";

  // The lookup needs both the animatable and the number path to match: with {4} it finds nothing,
  // although the controller is the same.
  EXPECT_EQ(RefBase::FindRefAnimOfOwner(record, tm, Numbers({3})), plain);
  EXPECT_EQ(RefBase::FindRefAnimOfOwner(record, tm, Numbers({4})), nullptr);
}

TEST_F(RefBaseTest, DependenciesTurnWeakOnlyWhileStrippingAReferenceThatDoesNotPersist) {
  INode* box = BoxNode(L"Box");
  auto* record = KeepRecord(new RefBase);
  record->ReplaceReference(0, box);
  RefAnim* plain = AddAt(record, Names({L"TM"}), Numbers({3}));
  RefAnim* modified = AddAt(record, Names({L"BO"}), Numbers({4}), RefAnim::Modified);
  // Stands for something the record neither targets nor lists. It counts as real in each state, so
  // weakness is limited to what the record knows as its own.
  TestAnim other;

  // One row for each state, one column for each thing the record is asked about. For Unloading the
  // row reads: target weak, entry without bits weak, entry with Modified real, foreign object
  // real.
  struct Case {
    OperationState state;
    BOOL target, plain, modified, other;
  };
  const Case cases[] = {
      {Idle, TRUE, TRUE, TRUE, TRUE},         {Loading, TRUE, TRUE, TRUE, TRUE},
      {Unloading, FALSE, FALSE, TRUE, TRUE},  {PreSave, FALSE, FALSE, TRUE, TRUE},
      {Saved, FALSE, FALSE, TRUE, TRUE},      {Duplicating, FALSE, FALSE, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    // The last row leaves the state at Duplicating; TearDown sets it back to Idle for the next
    // test.
    SetOperationState(c.state);
    EXPECT_EQ(record->IsRealDependency(box), c.target) << "state " << c.state;
    EXPECT_EQ(record->IsRealDependency(plain), c.plain) << "state " << c.state;
    EXPECT_EQ(record->IsRealDependency(modified), c.modified) << "state " << c.state;
    EXPECT_EQ(record->IsRealDependency(&other), c.other) << "state " << c.state;
  }
}

TEST_F(RefBaseTest, CloneKeepsOnlyTheEntriesWithOverrideBits) {
  auto* record = KeepRecord(new RefBase);
  AddAt(record, Names({L"TM"}), Numbers({3}));
  RefAnim* modified = AddAt(record, Names({L"BO", L"Height"}), Numbers({4, 2}), RefAnim::Modified);
  AddAt(record, Names({L"Vis"}), Numbers({1}));
  // The source has a target, so the null target of the copy below shows that cloning leaves it
  // out, not that there was none to copy.
  record->ReplaceReference(0, BoxNode(L"Box"));

  DefaultRemapDir remap;
  auto* copy = dynamic_cast<RefBase*>(remap.CloneRef(record));
  ASSERT_NE(copy, nullptr);
  // Nothing references a fresh clone yet. A holder node takes it over, so it goes with the scene
  // when TearDown resets it.
  KeepRecord(copy);
  EXPECT_EQ(copy->GetTarget(), nullptr) << "the clone's target is its owner's business";
  // Entries without bits become null instead of being left out, so the modified entry keeps index
  // 1 in the copy.
  ASSERT_EQ(copy->NumRefAnims(), 3);
  EXPECT_EQ(copy->GetRefAnim(0), nullptr);
  EXPECT_EQ(copy->GetRefAnim(2), nullptr);
  auto* cloned = dynamic_cast<RefAnim*>(copy->GetRefAnim(1));
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned, modified);
  EXPECT_EQ(cloned->GetOwner(), copy);
  EXPECT_EQ(cloned->GetFlags(), RefAnim::Modified);
  EXPECT_EQ(cloned->GetPath(), Names({L"BO", L"Height"}));
}

TEST_F(RefBaseTest, ResetRenewsTheRecordsOfEveryOwnerOnceABatch) {
  // A visibility controller that a local node uses: records of it that carry
  // overrides are renewed (state 2), not dropped.
  auto* control = new TestControl;
  INode* local = BoxNode(L"Local");
  // Neither record has this node as its target. Its use of the controller is the dependency that
  // makes the reset renew records instead of dropping them.
  local->SetVisController(control);
  INode* merged = BoxNode(L"Merged");
  auto* first = KeepRecord(new RefBase);
  auto* second = KeepRecord(new RefBase);
  first->ReplaceReference(0, merged);
  second->ReplaceReference(0, merged);
  // The list-controller kind is not an exact kind: its reset asks whether
  // local objects depend on its animatable.
  constexpr int kListKind = 0x30008;
  // Two owners, one animatable and the same path: this is what lets the reset of first find the
  // matching entry in second.
  RefAnim* a = first->MakeRefAnim(kListKind, control, Names({L"Vis"}), Numbers({1}), RefAnim::Modified);
  RefAnim* b = second->MakeRefAnim(kListKind, control, Names({L"Vis"}), Numbers({1}), RefAnim::Modified);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  first->AddRefAnim(a);
  second->AddRefAnim(b);

  // A new stamp opens a new batch. Renewed records carry it as their transient value, and by it a
  // later reset in the same batch knows them.
  NextOperationStamp();
  const int stamp = GetOperationStamp();
  // Only first is reset, yet the entry of second is expected to change as well.
  first->Reset(0);
  auto* renewedA = dynamic_cast<RefAnim*>(first->GetRefAnim(0));
  auto* renewedB = dynamic_cast<RefAnim*>(second->GetRefAnim(0));
  ASSERT_NE(renewedA, nullptr);
  ASSERT_NE(renewedB, nullptr);
  EXPECT_NE(renewedA, a);
  EXPECT_NE(renewedB, b) << "the other owner's record is renewed with it";
  for (RefAnim* r : {renewedA, renewedB}) {
    // Renewing clears the override bits but carries over the animatable and the kind.
    EXPECT_EQ(r->GetFlags(), 0);
    EXPECT_EQ(r->GetAnim(), control);
    EXPECT_EQ(r->GetTransientValue(), stamp);
    EXPECT_EQ(r->KindCode(), kListKind);
  }
  EXPECT_EQ(renewedB->GetOwner(), second);

  // The entry's transient value still equals the current stamp, so this reset leaves it alone.
  // Without that check, resetting each owner in turn would renew the shared records once for every
  // owner.
  second->Reset(0);
  EXPECT_EQ(second->GetRefAnim(0), renewedB) << "already renewed in this batch";

  // A record of an animatable no local object depends on cannot be kept
  // without its overrides: it is dropped.
  auto* unused = new TestControl;
  // Same kind and flags as before, but no node uses this controller; that missing dependency is
  // the only difference that matters here.
  RefAnim* lone = first->MakeRefAnim(kListKind, unused, Names({L"IMBM"}), Numbers({6}), RefAnim::Modified);
  first->AddRefAnim(lone);
  // Opens a second batch, so that this reset is not taken for a repeat of the first.
  NextOperationStamp();
  first->Reset(0);
  // A dropped entry turns null in place and the table does not shrink, so index 1 can still be
  // asked for.
  EXPECT_EQ(first->GetRefAnim(1), nullptr);
}

TEST_F(RefBaseTest, RecordFailuresNameTheRecordThatFailed) {
  auto* record = KeepRecord(new RefBase);
  record->ReplaceReference(0, BoxNode(L"Box"));
  // The host kind of failure. The path is set so that the report has something to name the entry
  // by; each level is printed with a comma after it, hence "TM,".
  auto* failing = new FailingRefAnim(true);
  failing->SetPath(Names({L"TM"}));
  failing->SetPathByNumber(Numbers({3}), FALSE);
  record->AddRefAnim(failing);
  try {
    record->Collect();
    FAIL() << "the failure must reach the caller";
  } catch (const MAXException& e) {
    // The message is built in three parts: a heading, the entry's info text, and the original
    // error after a blank line. Start, middle and end are checked separately, so other info lines
    // may change freely.
    const std::string text = WStr(e.ErrorMessage()).ToUTF8();
    EXPECT_THAT(text, StartsWith("Error Collecting RefAnim\n\nType: RefAnim"));
    EXPECT_THAT(text, HasSubstr("\nPath: TM,"));
    EXPECT_THAT(text, ::testing::EndsWith("\n\ndisk on fire"));
  }

  // Clears the first failing entry; left in place it would throw again and hide the one added
  // next.
  record->DeleteReference(1);
  record->AddRefAnim(new FailingRefAnim(false));
  try {
    record->Collect();
    FAIL() << "the failure must reach the caller";
  } catch (const MAXException& e) {
    // A standard exception also reaches the caller as a MAXException, under the "Unknown" heading
    // and without its own text. The check for three newlines in a row makes sure that no empty gap
    // is left where that text would have stood.
    const std::string text = WStr(e.ErrorMessage()).ToUTF8();
    EXPECT_THAT(text, StartsWith("Unknown Error Collecting RefAnim\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("\n\n\n")));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("not a host error")));
  }
}

TEST_F(RefBaseTest, AFailureWhileHandlingAChangeGoesToTheListenerNotTheHost) {
  auto* target = new BreakableAnim;
  auto* record = KeepRecord(new RefBase);
  record->ReplaceReference(0, target);
  ASSERT_NE(record->GetSubAnimTree(), nullptr);

  // Broken only after the tree exists; set earlier, it would make the attaching fail instead of
  // the refresh under test.
  target->broken = true;
  the_listener->ClearText();
  PartID part = 0;
  // The change makes the record read the sub-animatables again, which throws. The handler must
  // turn that into REF_STOP and a listener message, since the caller is the host's notification
  // loop.
  EXPECT_EQ(record->NotifyRefChanged(FOREVER, target, part, REFMSG_CONTROLREF_CHANGE, TRUE), REF_STOP);
  EXPECT_THAT(Listener(), StartsWith("\nError"));
  EXPECT_THAT(Listener(), HasSubstr("sub-animatable unreadable"));

  // Through the host's own dispatch as well.
  the_listener->ClearText();
  EXPECT_NO_THROW(target->NotifyDependents(FOREVER, 0, REFMSG_CONTROLREF_CHANGE));
  EXPECT_THAT(Listener(), StartsWith("\nError"));
  // The refresh changes the operation state while it runs, so it has to restore it on the failing
  // path too. A state left behind would alter which references count as real.
  EXPECT_EQ(GetOperationState(), Idle) << "the refresh put the state back";
  // Mended before TearDown resets the scene, where the record still holds this target.
  target->broken = false;
}

TEST_F(RefBaseTest, PrintInfoListsTheTable) {
  auto* record = KeepRecord(new RefBase);
  AddAt(record, Names({L"TM"}), Numbers({3}), RefAnim::Modified);
  record->AddRefAnim(nullptr);
  EXPECT_EQ(WStr(record->GetInfo()).ToUTF8(), "RefAnims: 2");
  EXPECT_EQ(WStr(record->GetTypeName()).ToUTF8(), "RefBase");

  // SetUp cleared the listener, so the whole text can be compared. Mode 0 prints just the count
  // line.
  record->PrintInfo(0);
  EXPECT_EQ(Listener(), "RefAnims: 2\n");
  // Output is appended to the listener, so it is cleared before mode 1 prints its own listing.
  the_listener->ClearText();
  record->PrintInfo(1);
  const std::string text = Listener();
  EXPECT_THAT(text, StartsWith("RefAnims: \n\nRefAnim: 0\n\nType: RefAnim"));
  EXPECT_THAT(text, HasSubstr("\nOverridden State: Modified, "));
  // A null entry is listed under its index instead of being skipped, so the printed numbers match
  // those of GetRefAnim.
  EXPECT_THAT(text, ::testing::EndsWith("\n\nRefAnim: 1\nNULL\n\n"));
}

// --- Chunks -------------------------------------------------------------

// The chunk bytes a record writes, through the scene writer's ISave.
TEST_F(RefBaseTest, ChunksHoldTheVersionFirstAndTheTableSize) {
  // Null entries suffice, because these chunks hold the size of the table and not its contents.
  // The record is never part of a scene.
  RefBase record;
  record.AddRefAnim(nullptr);
  record.AddRefAnim(nullptr);
  record.AddRefAnim(nullptr);
  // Each chunk is a two-byte id, a four-byte payload length that leaves out the header, and the
  // payload, all with the lowest byte first. The second one, id 0x22, carries the count 3.
  const std::vector<BYTE> expected = {0x00, 0x00, 4, 0, 0, 0, 0x00, 0x34, 0x27, 0x46,  // 10701.0f
                                      0x22, 0x00, 4, 0, 0, 0, 3,    0,    0,    0};
  EXPECT_EQ(SavedChunks(record), expected);
}

TEST_F(RefBaseTest, LoadSkipsUnknownChunksAndEmptiesTheTableOnAReadError) {
  ChunkWriter good;
  good.BeginChunk(0);
  good.PutFloat(10701.0f);
  good.EndChunk();
  // Placed between two known chunks, so skipping it must end exactly at the next header or the
  // count after it is lost.
  good.BeginChunk(0x77); // a chunk of a later version
  good.PutU32(123);
  good.EndChunk();
  good.BeginChunk(0x22);
  good.PutI32(4);
  good.EndChunk();
  RefBase loaded;
  EXPECT_EQ(LoadChunks(loaded, good.Bytes()), IO_OK);
  EXPECT_EQ(loaded.NumRefAnims(), 4);
  // Four entries read from the count, plus the target's slot.
  EXPECT_EQ(loaded.NumRefs(), 5);

  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  ChunkWriter shortCount;
  // Two payload bytes where the count needs four, so the read runs out inside the chunk.
  shortCount.BeginChunk(0x22);
  shortCount.PutU16(2);
  shortCount.EndChunk();
  ChunkWriter negative;
  negative.BeginChunk(0x22);
  negative.PutI32(-1);
  negative.EndChunk();
  ChunkWriter huge;
  huge.BeginChunk(0x22);
  // The largest int: adding the target's slot to it would already overflow, so it must be refused
  // before the table is sized from it.
  huge.PutI32(0x7FFFFFFF);
  huge.EndChunk();
  for (const Case& c : {Case{"short count", shortCount.Bytes()}, Case{"negative count", negative.Bytes()},
                        Case{"absurd count", huge.Bytes()}}) {
    RefBase record;
    // Just a failure is required, not a particular code. The empty table matters as much: a
    // half-read count must not leave slots behind.
    EXPECT_NE(LoadChunks(record, c.bytes), IO_OK) << c.what;
    EXPECT_EQ(record.NumRefAnims(), 0) << c.what;
  }
}

TEST_F(RefBaseTest, RecordAndItsEntriesComeBackFromASceneFile) {
  INode* box = BoxNode(L"Box");
  auto* record = KeepRecord(new RefBase);
  record->ReplaceReference(0, box);
  RefAnim* modified =
      record->MakeRefAnim(0x10001, box->GetTMController(), Names({L"TM"}), Numbers({3}), RefAnim::Modified);
  record->AddRefAnim(modified);
  // The null entry goes in the middle on purpose: were it lost in saving, the count and the
  // indices after it would shift.
  record->AddRefAnim(nullptr);
  AddAt(record, Names({L"Vis"}), Numbers({1}));

  SaveAndReopen("record.kvs");
  // Node, record and entries are all looked up again, since the earlier pointers belong to the
  // scene that was replaced.
  INode* loadedBox = Node(L"Box");
  ASSERT_NE(loadedBox, nullptr);
  RefBase* loaded = FindRefBase(loadedBox);
  ASSERT_NE(loaded, nullptr) << "the record hangs on its loaded target again";
  ASSERT_EQ(loaded->NumRefAnims(), 3) << "the null entry keeps its place";
  auto* first = dynamic_cast<RefAnim*>(loaded->GetRefAnim(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetOwner(), loaded);
  EXPECT_EQ(first->GetFlags(), RefAnim::Modified);
  // The entry must point at the controller of the loaded node, which shows that its reference was
  // resolved within the loaded scene.
  EXPECT_EQ(first->GetAnim(), loadedBox->GetTMController());
  EXPECT_EQ(first->GetPath(), Names({L"TM"}));
  EXPECT_EQ(loaded->GetRefAnim(1), nullptr);
  // Nothing here calls RebuildTreeAndRefAnims, so the tree has to come back as part of loading.
  ASSERT_NE(loaded->GetSubAnimTree(), nullptr);
  EXPECT_EQ(loaded->GetSubAnimTree()->GetAnim(), loadedBox);

  // Index 2 was left unchecked above: null or without bits, it goes here together with the null
  // entry, and just the modified one remains.
  loaded->PruneRefAnims(FALSE);
  ASSERT_EQ(loaded->NumRefAnims(), 1);
  EXPECT_EQ(loaded->GetRefAnim(0), first);
}

} // namespace
