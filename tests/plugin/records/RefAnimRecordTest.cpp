// The RefAnim record itself: learning local changes, undo of its bits, which
// references count as real, cloning, its info text and its script mixin.
#include "RefAnimTestObjects.h"

#include "entry/PluginEntry.h"
#include "records/RecordFactory.h"
#include "records/RefAnimInterface.h"
#include "script/ExecuteMAXScript.h"
#include "script/Listener.h"
#include "script/ScriptGlobals.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "util/SessionFlags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr Class_ID kAnimClass(0x7E570010, 0);

// The fixture binds one record without flags to one animatable. A test sends a notice with
// anim_->Changed(part) and reads from GetFlags whether the record learnt it. The same flags decide
// whether the record holds, clones and keeps its animatable, so many tests set them directly
// first. Further records are handed to the owner.
class RefAnimRecord : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    SetOperationState(Idle);
    SetModifierOperationActive(FALSE);
    SetTransferInProgress(FALSE);
    theHold.ClearUndoBuffer();
    // Tests compare the listener's text from its first character, so nothing may remain from an
    // earlier test.
    the_listener->ClearText();
    owner_ = new TestOwner;
    anim_ = new TestAnim(CTRL_FLOAT_CLASS_ID, kAnimClass);
    // A record without flags is weak and does not keep its animatable alive; the owner's reference
    // does.
    owner_->SetTarget(anim_);
    record_ = owner_->Add(new RefAnim);
    record_->SetAnim(anim_);
  }
  void TearDown() override {
    // Restore objects in the buffer can hold bare pointers to anim_, as ChangeOnReplay does, so
    // they go before the owner and its objects.
    theHold.ClearUndoBuffer();
    SetOperationState(Idle);
    SetModifierOperationActive(FALSE);
    SetTransferInProgress(FALSE);
    owner_->DeleteThis();
  }

  TestOwner* owner_ = nullptr;
  TestAnim* anim_ = nullptr;
  RefAnim* record_ = nullptr;
};

TEST_F(RefAnimRecord, LearnsOnlyChangesThatMatter) {
  struct Case {
    PartID part;
    bool marks;
  };
  // Parts made up solely of bits in 0x70 are ignored, such as 0x10 and 0x70 itself, but one
  // further bit makes the change count, as in 0x80000070. A part of 0 counts too. 0x80003FFF is
  // ignored although it has bits outside 0x70, so it needs a test of its own value.
  const Case cases[] = {
      {0, true},         {0x2, true},         {0x10, false},
      {0x70, false},     {0x80003FFF, false}, {0x80000070, true},
      {0x1000000000ull, true}, // a bit far outside 0x70 still counts
  };
  for (const Case& c : cases) {
    // A record that is already marked ignores further changes, so the flags are cleared before
    // each case.
    record_->SetFlags(0, 0);
    anim_->Changed(c.part);
    EXPECT_EQ(record_->TestFlag(RefAnim::Modified) != 0, c.marks) << "part 0x" << std::hex << c.part;
  }
}

// Several gates stand in front of learning: the operation state, the modifier switch and the kind
// of message. Each is closed in turn while the others are open.
TEST_F(RefAnimRecord, LearnsOnlyWhileIdle) {
  for (OperationState state : {Loading, Unloading, PreSave, Duplicating, RefreshingRecord, AdvancedReset}) {
    SetOperationState(state);
    anim_->Changed(0);
    EXPECT_EQ(record_->GetFlags(), 0) << "state " << state;
  }
  SetOperationState(Idle);
  // The state is Idle again here, so the modifier switch alone has to hold the change back.
  SetModifierOperationActive(TRUE);
  anim_->Changed(0);
  EXPECT_EQ(record_->GetFlags(), 0) << "while a modifier is added or deleted";
  SetModifierOperationActive(FALSE);
  anim_->NotifyDependents(FOREVER, 0, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  EXPECT_EQ(record_->GetFlags(), 0) << "only a change marks";
  // The counter-check: the same notice marks the record once every gate is open, so the zeros
  // above do not come from a record that hears nothing.
  anim_->Changed(0);
  EXPECT_EQ(record_->GetFlags(), RefAnim::Modified);
}

// Either bit is enough to stop learning, as there is nothing more to note: a Replaced record does
// not gain Modified as well.
TEST_F(RefAnimRecord, ReplacedOrModifiedRecordIgnoresFurtherChanges) {
  record_->SetFlags(RefAnim::Replaced, 0);
  anim_->Changed(0);
  EXPECT_EQ(record_->GetFlags(), RefAnim::Replaced);
  record_->SetFlags(RefAnim::Modified | RefAnim::LocDep, 0);
  theHold.Begin();
  anim_->Changed(0);
  theHold.Accept(L"edit");
  // Learning puts a restore object into the open hold. One for a record already marked would leave
  // the user an undo step that changes nothing.
  EXPECT_EQ(theHold.UndoCount(), 0) << "no undo record for a record already marked";
}

// REF_STOP keeps a message from travelling on to whatever refers to the record. It is returned for
// a change, for a deleted target and for a message id the record does not know.
TEST_F(RefAnimRecord, MessagesStopAtTheRecord) {
  Interval forever = FOREVER;
  PartID part = 0;
  EXPECT_EQ(record_->NotifyRefChanged(forever, anim_, part, REFMSG_CHANGE, TRUE), REF_STOP);
  EXPECT_EQ(record_->NotifyRefChanged(forever, anim_, part, REFMSG_TARGET_DELETED, TRUE), REF_STOP);
  EXPECT_EQ(record_->NotifyRefChanged(forever, anim_, part, 0x12345, TRUE), REF_STOP);
}

// Sends a change of the animatable whenever it is undone or redone, as a
// host object's own undo record would.
class ChangeOnReplay : public RestoreObj {
public:
  // Keeps a bare pointer and no reference, so the animatable must live as long as this object is
  // in the undo buffer.
  explicit ChangeOnReplay(TestAnim* anim) : anim_(anim) {}
  void Restore(int) override { anim_->Changed(0); }
  void Redo() override { anim_->Changed(0); }

private:
  TestAnim* anim_;
};

TEST_F(RefAnimRecord, UndoAndRedoTakeTheLearntBitBackAndForth) {
  theHold.Begin();
  anim_->Changed(0);
  theHold.Accept(L"edit");
  ASSERT_EQ(record_->GetFlags(), RefAnim::Modified);
  // The animatable's notice puts nothing into the hold itself, so the one undo step is the
  // record's own restore object.
  ASSERT_EQ(theHold.UndoCount(), 1);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record_->GetFlags(), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record_->GetFlags(), RefAnim::Modified);
  // A second undo after the redo shows that the same restore object works in both directions more
  // than once.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record_->GetFlags(), 0);
}

// The operation state stays Idle during undo and redo, so that gate does not help here. The record
// has to see for itself that the hold is replaying; otherwise undoing an edit would mark the
// record as locally changed.
TEST_F(RefAnimRecord, ChangesReplayedByUndoOrRedoAreNotLearnt) {
  theHold.Begin();
  // Put without sending a change first, so the record starts without flags and any bit seen later
  // comes from the replay.
  theHold.Put(new ChangeOnReplay(anim_));
  theHold.Accept(L"someone else's edit");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record_->GetFlags(), 0) << "learnt during undo";
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record_->GetFlags(), 0) << "learnt during redo";
}

// The third argument of SetFlag says whether the change can be undone. LocDep is set without undo,
// SetFlags then puts Added and LocDep in place of the whole set, and Toggled is added with undo,
// so undo takes back Toggled alone.
TEST_F(RefAnimRecord, FlagsChangedWithoutUndoLeaveNoRecord) {
  theHold.Begin();
  record_->SetFlag(RefAnim::LocDep, TRUE, FALSE);
  record_->SetFlags(RefAnim::Added | RefAnim::LocDep, 0);
  record_->SetFlag(RefAnim::Toggled, TRUE, TRUE);
  theHold.Accept(L"flags");
  EXPECT_EQ(record_->GetFlags(), RefAnim::Added | RefAnim::LocDep | RefAnim::Toggled);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record_->GetFlags(), RefAnim::Added | RefAnim::LocDep) << "only the undoable bit goes back";
}

// A real dependency is one that keeps the animatable alive. Bits that merely note a local
// operation do not make one, not even all four together, while one of the three real bits is
// enough beside any other.
TEST_F(RefAnimRecord, OnlyModifiedReplacedOrLocDepMakeARealDependency) {
  struct Case {
    int bits;
    bool real;
  };
  const Case cases[] = {
      {0, false},
      {RefAnim::Added, false},
      {RefAnim::Removed, false},
      {RefAnim::Renamed, false},
      {RefAnim::Toggled, false},
      {RefAnim::Added | RefAnim::Removed | RefAnim::Renamed | RefAnim::Toggled, false},
      {RefAnim::Modified, true},
      {RefAnim::Replaced, true},
      {RefAnim::LocDep, true},
      {RefAnim::LocDep | RefAnim::Toggled, true},
  };
  for (const Case& c : cases) {
    record_->SetFlags(c.bits, 0);
    EXPECT_EQ(record_->IsRealDependency(anim_) != 0, c.real) << "bits " << c.bits;
  }
}

TEST_F(RefAnimRecord, WeakRecordDoesNotKeepItsAnimatableAlive) {
  auto* other = new TestAnim(CTRL_FLOAT_CLASS_ID, kAnimClass);
  auto* user = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570011, 0), {L"x"});
  user->ReplaceReference(0, other);
  RefAnim* weak = owner_->Add(new RefAnim);
  weak->SetAnim(other);
  // Taken while the object still exists; after its deletion the handle gives null, whereas the
  // pointer could no longer be used.
  const AnimHandle handle = Animatable::GetHandleByAnim(other);
  // This was the last reference apart from the weak one, so the animatable is deleted and the
  // record's own reference is cleared with it.
  user->DeleteReference(0);
  EXPECT_EQ(Animatable::GetAnimByHandle(handle), nullptr) << "a weak record kept the animatable";
  EXPECT_EQ(weak->GetAnim(), nullptr);

  auto* kept = new TestAnim(CTRL_FLOAT_CLASS_ID, kAnimClass);
  user->ReplaceReference(0, kept);
  RefAnim* real = owner_->Add(new RefAnim);
  // Set before SetAnim, so that the reference is real before the other user lets go.
  real->SetFlags(RefAnim::Modified, 0);
  real->SetAnim(kept);
  user->DeleteReference(0);
  EXPECT_EQ(real->GetAnim(), kept) << "a Modified record holds its animatable";
  // Not handed to the owner, so it is deleted here.
  user->DeleteThis();
}

// Reference 0 is the animatable. It may move only during Loading, and even then not while a
// transfer is in progress and the record is Modified. The other indices asked for here may move
// whatever the state.
TEST_F(RefAnimRecord, ReferenceZeroMovesOnlyWhileLoading) {
  EXPECT_FALSE(record_->CanTransferReference(0));
  EXPECT_TRUE(record_->CanTransferReference(1));
  SetOperationState(Loading);
  EXPECT_TRUE(record_->CanTransferReference(0));
  SetTransferInProgress(TRUE);
  EXPECT_TRUE(record_->CanTransferReference(0)) << "an unmodified record follows a transfer";
  record_->SetFlags(RefAnim::Modified, 0);
  EXPECT_FALSE(record_->CanTransferReference(0)) << "a Modified record keeps its own animatable";
  EXPECT_TRUE(record_->CanTransferReference(3));
  // With the transfer over, the Modified record may move its reference again: it takes both
  // conditions together to refuse.
  SetTransferInProgress(FALSE);
  EXPECT_TRUE(record_->CanTransferReference(0));
}

// The clone takes over the path, the numbers and the flags. Force apply, the transient value and
// the last step start at their defaults of off, 0 and -1.
TEST_F(RefAnimRecord, CloneCopiesPathAndStateButNotTheSwitches) {
  record_->SetPath(PathOf({L"Object", L"Height"}));
  record_->SetPathByNumber(NumbersOf({2, 3}), FALSE);
  record_->SetForceApply(TRUE);
  record_->SetTransientValue(42);
  record_->SetFlags(RefAnim::Toggled, 0);

  DefaultRemapDir remap;
  auto* copy = dynamic_cast<RefAnim*>(remap.CloneRef(record_));
  ASSERT_NE(copy, nullptr);
  owner_->Add(copy);
  EXPECT_EQ(copy->ClassID(), RefAnim::kClassID);
  EXPECT_EQ(copy->GetPath(), PathOf({L"Object", L"Height"}));
  EXPECT_EQ(copy->GetPathByNumber(), NumbersOf({2, 3}));
  EXPECT_EQ(copy->GetFlags(), RefAnim::Toggled);
  EXPECT_FALSE(copy->GetForceApply());
  EXPECT_EQ(copy->GetTransientValue(), 0);
  EXPECT_EQ(copy->GetLastOperation(), -1);
  EXPECT_EQ(copy->GetAnim(), nullptr) << "a weak record's animatable is not cloned";

  // Written to the clone and read from the source: shared name storage would show the new text in
  // both.
  copy->SetPathItem(0, L"Changed");
  EXPECT_EQ(record_->GetPathItem(0), MSTR(L"Object")) << "the clone shares its names";

  // With Modified the reference is real, so the animatable is cloned along with the record:
  // another object of the same class.
  record_->SetFlags(RefAnim::Modified, 0);
  // A new directory is needed, because the first one has already mapped record_ to its copy and
  // would hand that copy out again.
  DefaultRemapDir remap2;
  auto* real = dynamic_cast<RefAnim*>(remap2.CloneRef(record_));
  owner_->Add(real);
  ASSERT_NE(real->GetAnim(), nullptr);
  EXPECT_NE(real->GetAnim(), anim_);
  EXPECT_EQ(real->GetAnim()->ClassID(), kAnimClass);
}

TEST_F(RefAnimRecord, TheSwitchesGoWithTheirRecord) {
  // The force-apply switch and the transient value are kept outside the
  // record: one set back keeps the other, and a record made in the block of
  // a deleted one finds neither.
  auto* first = new RefAnim;
  first->SetForceApply(TRUE);
  first->SetTransientValue(42);
  // Turning the switch off must not throw away the whole outside entry, since the transient value
  // is still in use.
  first->SetForceApply(FALSE);
  EXPECT_FALSE(first->GetForceApply());
  EXPECT_EQ(first->GetTransientValue(), 42);
  first->SetForceApply(TRUE);
  // Just the address is kept, for comparison; the deleted record is not touched through it.
  const void* block = first;
  first->DeleteThis();

  auto* second = new RefAnim;
  // The test proves something only if the new record lies at the old address, where an entry left
  // over from the first would be found.
  EXPECT_EQ(static_cast<const void*>(second), block) << "the heap hands a freed block out again first";
  EXPECT_FALSE(second->GetForceApply());
  EXPECT_EQ(second->GetTransientValue(), 0);
  // Storing a value makes an outside entry for the second record. It must start clean and not
  // revive the force apply that was on when the first record was deleted.
  second->SetTransientValue(7);
  EXPECT_FALSE(second->GetForceApply()) << "the deleted record's switch came back";
  EXPECT_EQ(second->GetTransientValue(), 7);
  second->DeleteThis();
}

// A record made with room for its first path beside it keeps every later
// path whole: one too long for the room moves out, a shorter one comes
// back, numbers of another count move the names within the room, and a
// clone copies the path without the room (the sanitizer build sees any
// write past the room, which ends the record's block).
TEST_F(RefAnimRecord, APathOutgrowingItsRoomAndComingBackStaysWhole) {
  const PathNames first = PathOf({L"TM", L"Position"});
  const PathNumbers firstNumbers = NumbersOf({3, 1});
  // The size depends on the names and the numbers together. The same figure goes to CreateRefAnim,
  // which makes the room, and to SetPaths, which fills it.
  const std::size_t firstBytes = PackedPath::BytesFor(ViewOf(first), firstNumbers);
  RefAnim* record = owner_->Add(CreateRefAnim(0x10001, firstBytes));
  ASSERT_NE(record, nullptr);
  record->SetPaths(ViewOf(first), firstNumbers, firstBytes);
  EXPECT_EQ(record->GetPath(), first);
  EXPECT_EQ(record->GetPathByNumber(), firstNumbers);

  // One number or one character more than the room holds.
  record->SetPathByNumber(NumbersOf({3, 1, 4}), FALSE);
  EXPECT_EQ(record->GetPath(), first);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({3, 1, 4}));
  // "Positions" is one character longer than "Position", the smallest name that no longer fits the
  // room.
  const PathNames longer = PathOf({L"TM", L"Positions"});
  record->SetPaths(ViewOf(longer), firstNumbers, PackedPath::BytesFor(ViewOf(longer), firstNumbers));
  EXPECT_EQ(record->GetPath(), PathOf({L"TM", L"Positions"}));
  // Back to the size of the room after the path had moved out, then straight out again with five
  // numbers.
  record->SetPaths(ViewOf(first), firstNumbers, firstBytes);
  record->SetPathByNumber(NumbersOf({3, 1, 4, 1, 5}), FALSE);
  EXPECT_EQ(record->GetPath(), first);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({3, 1, 4, 1, 5}));
  // Fewer numbers than the room was made for, then the first count again: the names have to shift
  // each time and come through unchanged.
  record->SetPathByNumber(NumbersOf({2}), FALSE);
  EXPECT_EQ(record->GetPath(), first);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({2}));
  record->SetPathByNumber(NumbersOf({3, 1}), FALSE);
  EXPECT_EQ(record->GetPath(), first);
  EXPECT_EQ(record->GetPathByNumber(), firstNumbers);

  // Replaces one name in place of the whole path; the first name and the numbers have to survive
  // the move to a larger block.
  record->SetPathItem(1, L"A name much longer than the room the first path had");
  EXPECT_EQ(record->GetPath(), PathOf({L"TM", L"A name much longer than the room the first path had"}));
  record->SetPathByNumber(NumbersOf({3}), FALSE);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({3}));
  // Setting the names leaves the numbers alone, just as setting the numbers left the names alone.
  record->SetPath(PathOf({L"BO"}));
  EXPECT_EQ(record->GetPath(), PathOf({L"BO"}));
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({3}));

  DefaultRemapDir remap;
  auto* copy = dynamic_cast<RefAnim*>(remap.CloneRef(record));
  ASSERT_NE(copy, nullptr);
  owner_->Add(copy);
  // Changes the source after cloning; the copy must still read "BO", so it cannot point into the
  // source's storage.
  record->SetPath(PathOf({L"Mods", L"Bend"}));
  EXPECT_EQ(copy->GetPath(), PathOf({L"BO"}));
  EXPECT_EQ(copy->GetPathByNumber(), NumbersOf({3}));
  EXPECT_EQ(record->GetPath(), PathOf({L"Mods", L"Bend"}));
}

// A path's names are packed with the text each string holds, whatever form
// the string keeps it in: in place (short, full, empty), on a borrowed
// literal, or in a heap block of its own, also one cut shorter in place.
TEST_F(RefAnimRecord, NamesOfEveryStringFormPackWhole) {
  WStr cut(L"A heap name that is cut shorter");
  // Assigns a shorter text to a string that already owns a longer block. The packer has to go by
  // the length of the text and not by the size of the block.
  cut = L"Shorter than before";
  PathNames names;
  names.Append(WStr(L"TM"));
  // Seven characters, the longest text kept in place, so there is no spare space after it.
  names.Append(WStr(L"Seven_7"));
  // An empty name still takes its position in the path; skipping it would shift every name behind
  // it.
  names.Append(WStr());
  names.Append(WStr::Static(L"A borrowed literal name"));
  names.Append(WStr(L"A heap name of its own"));
  names.Append(cut);
  const PathNumbers numbers = NumbersOf({3, 0, 1, 2, 4, 5});
  // BytesFor and the packing in SetPaths must measure each form of string alike, or the path would
  // not fit the room made from this figure.
  const std::size_t bytes = PackedPath::BytesFor(ViewOf(names), numbers);
  RefAnim* record = owner_->Add(CreateRefAnim(0x10001, bytes));
  ASSERT_NE(record, nullptr);
  record->SetPaths(ViewOf(names), numbers, bytes);
  EXPECT_EQ(record->GetPath(), PathOf({L"TM", L"Seven_7", L"", L"A borrowed literal name", L"A heap name of its own",
                                       L"Shorter than before"}));
  EXPECT_EQ(record->GetPathByNumber(), numbers);
}

// Without an animatable, a path or a step, each heading is still written, so the layout does not
// depend on what is set. The last line ends after its heading because step -1 has no text.
TEST_F(RefAnimRecord, InfoOfABareRecordShowsEverySection) {
  auto* bare = new RefAnim;
  MSTR text;
  bare->GetInfo(text);
  EXPECT_EQ(text.str(), L"\nType: RefAnim\nThe Anim Ref: NULL\nPath: \nPathByN: \nOverridden State: None.\n"
                        L"Last Operation: ");
  // GetInfo may try to resolve the path on its way, and that must not count as a step of the
  // record.
  EXPECT_EQ(bare->GetLastOperation(), -1) << "the info text left a step behind";
  bare->DeleteThis();
}

TEST_F(RefAnimRecord, InfoListsPathBitsAndStep) {
  record_->SetPath(PathOf({L"TM", L"Position"}));
  record_->SetPathByNumber(NumbersOf({3, 1}), FALSE);
  record_->SetFlags(RefAnim::Modified | RefAnim::LocDep | RefAnim::Toggled, 0);
  MSTR text;
  record_->GetInfo(text);
  const std::wstring info = text.str();
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text. What follows the bracket depends on the animatable and is left open.
  EXPECT_EQ(info.rfind(L"\nType: RefAnim\nThe Anim Ref: TestAnim(", 0), 0u) << WStr(info).ToUTF8();
  // Each path item and each set bit is followed by a comma, the last one too, and the bits come in
  // a fixed order.
  EXPECT_NE(info.find(L"\nPath: TM,Position,\nPathByN: 3,1,\nOverridden State: Modified, LocDep, Toggled, \n"
                      L"Last Operation: SetAnim"),
            std::wstring::npos)
      << WStr(info).ToUTF8();
  // Step 124 is the SetAnim made in SetUp; neither setting the path and flags nor writing the text
  // has replaced it.
  EXPECT_EQ(record_->GetLastOperation(), 124);

  record_->PrintInfo();
  // PrintInfo sends the same text as GetInfo with one more line break in front.
  EXPECT_EQ(the_listener->Text(), L"\n" + info);
}

// A record whose path walk fails.
class UnresolvableRecord : public RefAnim {
public:
  // Overrides the walk beneath GetAnimByPath, so a test can see how each caller deals with the
  // failure.
  BOOL FindAnimByPath(Animatable*, const PathNames&, const PathNumbers&, Animatable*&, Animatable*&, int&, int&,
                      PathNumbers&) override {
    throw MAXException(L"walk failed", 0);
  }
};

// When the path resolves, the text gains a line with the parent found. When the walk throws,
// GetInfo catches it, writes a line about the failure in that place and carries on with the path.
TEST_F(RefAnimRecord, InfoNamesTheParentThePathLeadsTo) {
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570012, 0), {L"Slot"});
  root->ReplaceReference(0, anim_);
  owner_->SetTarget(root);
  record_->SetPath(PathOf({L"Slot"}));
  record_->SetPathByNumber(NumbersOf({1}), FALSE);
  MSTR text;
  record_->GetInfo(text);
  EXPECT_NE(text.str().find(L"\nAnim Owner: TestAnim("), std::wstring::npos) << text.ToUTF8();
  EXPECT_EQ(record_->GetLastOperation(), 124) << "the info text changed the last step";

  RefAnim* broken = owner_->Add(new UnresolvableRecord);
  broken->GetInfo(text);
  EXPECT_NE(text.str().find(L"\nGetAnimByPath failed.\nPath: "), std::wstring::npos) << text.ToUTF8();
}

// A record whose path walk first resolves another record's path, and keeps
// the names it was handed.
class NestingRecord : public RefAnim {
public:
  // The record to resolve in the middle of this one's walk. It must be set before the walk starts,
  // as it is used without a test for null.
  RefAnim* inner = nullptr;
  PathNames handed;
  BOOL FindAnimByPath(Animatable* root, const PathNames& names, const PathNumbers& numbers, Animatable*& anim,
                      Animatable*& parent, int& subIndex, int& tabIndex, PathNumbers& numbersUsed) override {
    Animatable* innerAnim = nullptr;
    Animatable* innerParent = nullptr;
    int innerSub = -1;
    int innerTab = -1;
    PathNumbers innerUsed;
    // Runs while the outer resolve still has its names on loan to this walk. Storage shared
    // between resolves would be overwritten at this point.
    inner->GetAnimByPath(root, innerAnim, innerParent, innerSub, innerTab, innerUsed);
    // Copied after the nested resolve, not before, so that damage done by it ends up in the copy.
    handed = names;
    return RefAnim::FindAnimByPath(root, names, numbers, anim, parent, subIndex, tabIndex, numbersUsed);
  }
};

TEST_F(RefAnimRecord, APathResolveWalksItsOwnPathPastANestedResolveAndAFailedOne) {
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570013, 0), {L"Slot"});
  root->ReplaceReference(0, anim_);
  owner_->SetTarget(root);
  record_->SetPath(PathOf({L"Slot"}));
  record_->SetPathByNumber(NumbersOf({1}), FALSE);
  auto* nesting = static_cast<NestingRecord*>(owner_->Add(new NestingRecord));
  nesting->inner = record_;
  // The first name is too long to be held in place, so both a changed length and a changed heap
  // text would be noticed. The nested record's path is the single name "Slot".
  const PathNames own = PathOf({L"A name longer than a string holds inline", L"Second"});
  nesting->SetPath(own);
  nesting->SetPathByNumber(NumbersOf({5, 6}), FALSE);

  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // The root has no child of that name, so the walk fails in the ordinary way, with a false result
  // and no exception.
  EXPECT_FALSE(nesting->GetAnimByPath(root, found, parent, subIndex, tabIndex, used));
  EXPECT_TRUE(nesting->handed == own) << "the nested resolve wrote into the outer one's path";

  RefAnim* broken = owner_->Add(new UnresolvableRecord);
  broken->SetPath(PathOf({L"Other"}));
  broken->SetPathByNumber(NumbersOf({2}), FALSE);
  // Here the exception does reach the caller, unlike in GetInfo. The resolve after it checks that
  // a walk cut short this way leaves nothing behind that spoils the next one.
  EXPECT_THROW(broken->GetAnimByPath(root, found, parent, subIndex, tabIndex, used), MAXException);
  ASSERT_TRUE(record_->GetAnimByPath(root, found, parent, subIndex, tabIndex, used));
  EXPECT_EQ(found, anim_);
  EXPECT_TRUE(used == NumbersOf({1}));
}

// A record whose change filter fails inside the monitor.
class ThrowingRecord : public RefAnim {
public:
  // The monitor asks this filter about each change before it marks the record, so throwing here
  // fails in the middle of a notification.
  BOOL IsIgnorableChange(PartID) override { throw MAXException(L"broken part table", 0); }
};

// Two records watch the same animatable. The failure of one is caught within its own monitor and
// written to the listener, so the sender goes on and the other record still hears the change.
TEST_F(RefAnimRecord, AFailureInTheMonitorNeverReachesTheHost) {
  RefAnim* broken = owner_->Add(new ThrowingRecord);
  broken->SetAnim(anim_);
  EXPECT_NO_THROW(anim_->Changed(0));
  EXPECT_EQ(broken->GetFlags(), 0);
  EXPECT_EQ(record_->GetFlags(), RefAnim::Modified) << "the other record still learnt";
  const std::wstring& out = the_listener->Text();
  EXPECT_EQ(out.rfind(L"\nError", 0), 0u) << WStr(out).ToUTF8();
  EXPECT_NE(out.find(L"broken part table"), std::wstring::npos) << WStr(out).ToUTF8();
}

// ---------------------------------------------------------------------------
// The "RefAnim" mixin.

FPInterface* Mixin(RefAnim* record) { return dynamic_cast<FPInterface*>(record->GetInterface(REFANIM_INTERFACE_ID)); }

// C++ callers pass an index counted from zero; the conversion from the script's count from one
// happens before Invoke.
FPValue Index(int zeroBased) { return FPValue(TYPE_INDEX, zeroBased); }

// Ids, names and types are what scripts bind to, so a change to any of them breaks existing
// callers. The table spells them out instead of reading them from the interface.
TEST_F(RefAnimRecord, MixinDescribesItsSixFunctions) {
  FPInterface* fpi = Mixin(record_);
  ASSERT_NE(fpi, nullptr);
  FPInterfaceDesc* desc = fpi->GetDesc();
  EXPECT_EQ(desc->GetID(), REFANIM_INTERFACE_ID);
  EXPECT_EQ(desc->internal_name.str(), L"RefAnim");
  EXPECT_EQ(desc->cd, GetRefAnimDesc());
  struct Row {
    FunctionID id;
    const wchar_t* name;
    ParamType2 result;
    std::vector<std::pair<const wchar_t*, ParamType2>> params;
  };
  const Row rows[] = {
      {0, L"GetPathSize", TYPE_INT, {}},
      {1, L"SetPathSize", TYPE_VOID, {{L"Size", TYPE_INT}}},
      {2, L"GetPathItem", TYPE_STRING, {{L"Index", TYPE_INDEX}}},
      {3, L"SetPathItem", TYPE_VOID, {{L"Index", TYPE_INDEX}, {L"PathItem", TYPE_STRING}}},
      {4, L"GetPathByNumberItem", TYPE_INT, {{L"Index", TYPE_INDEX}}},
      {5, L"SetPathByNumberItem", TYPE_VOID, {{L"Index", TYPE_INDEX}, {L"PathItem", TYPE_INT}}},
  };
  // Compared before the rows, so a function added without a row here fails as well.
  ASSERT_EQ(desc->Functions().size(), std::size(rows));
  for (const Row& row : rows) {
    const FPFunctionDef* def = desc->FindFunction(row.id);
    ASSERT_NE(def, nullptr) << row.id;
    EXPECT_EQ(def->internal_name.str(), row.name);
    EXPECT_EQ(def->result_type, row.result) << row.id;
    ASSERT_EQ(def->params.size(), row.params.size()) << row.id;
    for (std::size_t i = 0; i < row.params.size(); ++i) {
      EXPECT_EQ(def->params[i].internal_name.str(), row.params[i].first);
      EXPECT_EQ(def->params[i].type, row.params[i].second);
    }
  }
}

TEST_F(RefAnimRecord, MixinReadsAndEditsThePath) {
  FPInterface* fpi = Mixin(record_);
  FPValue result;
  FPParams size3{FPValue(TYPE_INT, 3)};
  // Growing fills both lists at once, with empty names and zeros, so the two stay the same length.
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kSetPathSize, &size3), FPS_OK);
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kGetPathSize, result), FPS_OK);
  EXPECT_EQ(result.i, 3);
  EXPECT_EQ(record_->GetPath(), PathOf({L"", L"", L""}));
  EXPECT_EQ(record_->GetPathByNumber(), NumbersOf({0, 0, 0}));

  FPParams setName{Index(1), FPValue(TYPE_STRING, L"Bend")};
  FPParams setNumber{Index(2), FPValue(TYPE_INT, 7)};
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kSetPathItem, &setName), FPS_OK);
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kSetPathByNumberItem, &setNumber), FPS_OK);
  FPParams at1{Index(1)};
  FPParams at2{Index(2)};
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kGetPathItem, result, &at1), FPS_OK);
  EXPECT_EQ(std::wstring(result.s), L"Bend");
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kGetPathByNumberItem, result, &at2), FPS_OK);
  EXPECT_EQ(result.i, 7);

  // At and past the end: empty answers, no change.
  FPParams at3{Index(3)};
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kGetPathItem, result, &at3), FPS_OK);
  EXPECT_EQ(std::wstring(result.s), L"");
  ASSERT_EQ(fpi->Invoke(RefAnimInterface::kGetPathByNumberItem, result, &at3), FPS_OK);
  EXPECT_EQ(result.i, -1);
  FPParams setPast{Index(3), FPValue(TYPE_STRING, L"x")};
  FPParams setNumberPast{Index(3), FPValue(TYPE_INT, 9)};
  // Writing past the end is ignored and does not grow the path; the comparison below proves it for
  // both lists.
  fpi->Invoke(RefAnimInterface::kSetPathItem, &setPast);
  fpi->Invoke(RefAnimInterface::kSetPathByNumberItem, &setNumberPast);
  EXPECT_EQ(record_->GetPath(), PathOf({L"", L"Bend", L""}));
  EXPECT_EQ(record_->GetPathByNumber(), NumbersOf({0, 0, 7}));

  // Shrinking drops names and numbers beyond the size; a negative size does nothing.
  FPParams size1{FPValue(TYPE_INT, 1)};
  FPParams negative{FPValue(TYPE_INT, -2)};
  fpi->Invoke(RefAnimInterface::kSetPathSize, &negative);
  EXPECT_EQ(record_->GetPathSize(), 3);
  fpi->Invoke(RefAnimInterface::kSetPathSize, &size1);
  EXPECT_EQ(record_->GetPath(), PathOf({L""}));
  EXPECT_EQ(record_->GetPathByNumber(), NumbersOf({0}));
  FPParams size0{FPValue(TYPE_INT, 0)};
  fpi->Invoke(RefAnimInterface::kSetPathSize, &size0);
  EXPECT_EQ(record_->GetPathSize(), 0);
  EXPECT_EQ(record_->GetPathByNumber().Count(), 0);
}

// A negative index or a missing argument throws with the host's text, in contrast to an index past
// the end, which is answered quietly. In each case the path must be unchanged.
TEST_F(RefAnimRecord, MixinRefusesBadCallsWithTheHostsTexts) {
  record_->SetPath(PathOf({L"A", L"B"}));
  record_->SetPathByNumber(NumbersOf({1, 2}), FALSE);
  FPInterface* fpi = Mixin(record_);
  FPValue result;

  // The parameters are taken by value because Invoke wants the address of a list it can work on.
  auto expectError = [&](FunctionID fid, FPParams params, const wchar_t* text) {
    try {
      fpi->Invoke(fid, result, &params);
      ADD_FAILURE() << "function " << fid << " did not fail";
    } catch (const MAXException& e) {
      EXPECT_EQ(e.ErrorMessage().str(), text) << "function " << fid;
    }
  };
  expectError(RefAnimInterface::kGetPathItem, {Index(-1)}, TabTexts::kBadIndex);
  expectError(RefAnimInterface::kSetPathItem, {Index(-1), FPValue(TYPE_STRING, L"x")}, TabTexts::kBadIndex);
  expectError(RefAnimInterface::kGetPathByNumberItem, {Index(-1)}, TabTexts::kBadIndex);
  expectError(RefAnimInterface::kSetPathByNumberItem, {Index(-1), FPValue(TYPE_INT, 5)}, TabTexts::kBadIndex);
  // The index is valid, so the error comes from reading the second argument, which is not there.
  expectError(RefAnimInterface::kSetPathItem, {Index(0)}, TabTexts::kArrayAt);
  expectError(RefAnimInterface::kSetPathSize, {}, TabTexts::kArrayAt);
  EXPECT_EQ(record_->GetPath(), PathOf({L"A", L"B"}));
  EXPECT_EQ(record_->GetPathByNumber(), NumbersOf({1, 2}));

  // The ids run from 0 to 5. The values on either side are reported through the status, not by an
  // exception.
  EXPECT_EQ(fpi->Invoke(6, result), FPS_NO_SUCH_FUNCTION);
  EXPECT_EQ(fpi->Invoke(-1, result), FPS_NO_SUCH_FUNCTION);
}

// Gives scripts the "RefAnim" mixin of any record they hold.
class RecordMixinHooks : public HostObjectHooks {
public:
  std::vector<FPInterface*> GetInterfaces(const HostObject& obj) override {
    // A script object may carry its target in ref or in anim, and ref is preferred. If both are
    // null, or the object is no record, the cast gives null and no interface is offered.
    auto* record = dynamic_cast<RefAnim*>(obj.ref ? static_cast<Animatable*>(obj.ref) : obj.anim);
    if (!record) return {};
    return {dynamic_cast<FPInterface*>(record->GetInterface(REFANIM_INTERFACE_ID))};
  }
};

TEST_F(RefAnimRecord, ScriptsCountFromOneAndIndexZeroFails) {
  RecordMixinHooks hooks;
  RegisterHostObjectHooks(&hooks);
  record_->SetPath(PathOf({L"TM", L"Position"}));
  record_->SetPathByNumber(NumbersOf({3, 1}), FALSE);
  SetScriptGlobal(L"kvRecord", ScriptValue::FromRefTarget(record_));

  FPValue result;
  // The script's index 2 arrives as 1 and reads the second name.
  ASSERT_TRUE(ExecuteMAXScriptScript(L"kvRecord.GetPathItem 2", MAXScript::Dynamic, FALSE, &result));
  EXPECT_EQ(std::wstring(result.s), L"Position");
  ASSERT_TRUE(ExecuteMAXScriptScript(L"kvRecord.SetPathItem 1 \"Transform\"", MAXScript::Dynamic));
  EXPECT_EQ(record_->GetPathItem(0), MSTR(L"Transform"));

  // The script's index 0 arrives as -1, which the mixin refuses, so the script fails instead of
  // losing the name without a word.
  EXPECT_FALSE(ExecuteMAXScriptScript(L"kvRecord.SetPathItem 0 \"Lost\"", MAXScript::Dynamic, TRUE));
  // Calling back() on an empty list is undefined, so the test stops here if no run was noted.
  ASSERT_FALSE(GetScriptRuns().empty());
  EXPECT_NE(GetScriptRuns().back().error.str().find(TabTexts::kBadIndex), std::wstring::npos)
      << GetScriptRuns().back().error.ToUTF8();
  EXPECT_EQ(record_->GetPath(), PathOf({L"Transform", L"Position"}));

  // The global refers to record_ and the hooks object lies on the stack, so both are withdrawn
  // before the test body ends and TearDown deletes the record.
  RemoveScriptGlobal(L"kvRecord");
  UnregisterHostObjectHooks(&hooks);
}

} // namespace
