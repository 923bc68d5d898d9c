// The re-apply of a RefAnim after a reload: re-binding, putting the kept
// animatable back through a generic parent, a parameter block 1 or a
// parameter block 2, the generic fallback, and the whole round through a
// scene file merged twice.
#include "RefAnimTestObjects.h"

#include "anim/KeyControl.h"
#include "anim/ListControl.h"
#include "entry/PluginEntry.h"
#include "host/support/TestFolder.h"
#include "objects/BoxObject.h"
#include "params/IParamBlock.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Three made-up class ids. Whether the kept and the fresh controller share a class id decides what
// a Modified record does, so the tests pick kFreshClass or kOtherClass for the kept one on
// purpose.
constexpr Class_ID kParentClass(0x7E570020, 0);
constexpr Class_ID kFreshClass(0x7E570021, 0);
constexpr Class_ID kOtherClass(0x7E570022, 0);
// A fresh controller with this class id gives way even when it reports itself not replaceable and
// force apply is off.
constexpr Class_ID kIKClass(0x0E6F5815, 0x717F99A4);

// Each test builds a tree under the owner, gives a record a kept animatable and a path, calls
// Override on the root of the tree, then checks three things: what sits in the slot, what the
// record is bound to, and its last step. The steps expected here are 119 for a record already in
// place, 120 for a completed re-apply, 121 for a controller of the wrong type, 122 for an unsaved
// parameter and 123 for a refusal.
class RefAnimReapply : public ::testing::Test {
protected:
  void SetUp() override {
    // Runs the plugin's attach entry by hand. It happens before every test, so attaching has to
    // work repeatedly within one process.
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    // The operation state, the transfer flag, the undo buffer and the scene are global and outlive
    // a test, so they are set here and not assumed from the test before.
    SetOperationState(Idle);
    SetTransferInProgress(FALSE);
    theHold.ClearUndoBuffer();
    GetCOREInterface()->ResetScene();
    owner_ = new TestOwner;
  }
  void TearDown() override {
    SetOperationState(Idle);
    // Emptied before the owner goes, because undo entries may still refer to objects that hang on
    // it.
    theHold.ClearUndoBuffer();
    owner_->DeleteThis();
    GetCOREInterface()->ResetScene();
  }

  // A parent with two slots, "Alpha" and "Beta"; the fresh controller in
  // "Beta" (path child 2). The owner's root is the parent.
  void MakeFreshTree(Class_ID freshClass = kFreshClass) {
    parent_ = new TestAnim(REF_TARGET_CLASS_ID, kParentClass, {L"Alpha", L"Beta"});
    // The value 1.0 tells the fresh controller from the kept ones, which hold 5, 7 or 9.
    fresh_ = new TestFloatControl(1.0f, freshClass);
    // Reference indices count from zero and path numbers from one, so reference 1 is number 2 in
    // the record's path.
    parent_->ReplaceReference(1, fresh_);
    owner_->SetTarget(parent_);
  }

  // A record at path "Beta" with a stale number, tracking kept.
  RefAnim* MakeRecord(ReferenceTarget* kept, int state, RefAnim* record = nullptr) {
    // Pass a record to test another kind; without one a plain RefAnim is made. Either way the
    // owner takes it.
    if (!record) record = new RefAnim;
    owner_->Add(record);
    // The flags come before SetAnim, so that a Modified or Replaced record already counts as a
    // real dependency when it takes the kept animatable.
    record->SetFlags(state, 0);
    record->SetPath(PathOf({L"Beta"}));
    // Number 1 is the empty slot "Alpha". If the record ends with number 2, the name led the way
    // and not the number.
    record->SetPathByNumber(NumbersOf({1}), FALSE);
    record->SetAnim(kept);
    return record;
  }

  TestOwner* owner_ = nullptr;
  // Set by MakeFreshTree and null in tests that build a tree of their own. After an Override that
  // replaces the fresh controller, fresh_ may point at a deleted object, so such tests compare
  // handles instead.
  TestAnim* parent_ = nullptr;
  TestFloatControl* fresh_ = nullptr;
};

// With no flag set there is no local edit to keep: the record lets go of its old animatable and
// binds the one its path leads to, while the tree stays as it is.
TEST_F(RefAnimReapply, UnchangedRecordRebindsToWhatItFinds) {
  MakeFreshTree();
  auto* old = new TestFloatControl(5.0f, kFreshClass);
  RefAnim* record = MakeRecord(old, 0);
  record->Override(parent_);
  EXPECT_EQ(record->GetAnim(), fresh_);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({2})) << "the numbers found by name replace the stale ones";
  EXPECT_EQ(record->GetLastOperation(), 120);
  EXPECT_EQ(parent_->GetReference(1), fresh_);
}

// Even with both flags set there is nothing to put back when the path leads to the record's own
// animatable. Step 119 instead of 120 shows that no replacement was made.
TEST_F(RefAnimReapply, RecordAlreadyOnItsAnimatableOnlyRenumbers) {
  MakeFreshTree();
  RefAnim* record = MakeRecord(fresh_, RefAnim::Modified | RefAnim::Replaced);
  record->Override(parent_);
  EXPECT_EQ(record->GetAnim(), fresh_);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({2}));
  EXPECT_EQ(record->GetFlags(), RefAnim::Modified | RefAnim::Replaced);
  EXPECT_EQ(record->GetLastOperation(), 119);
}

TEST_F(RefAnimReapply, UnresolvedPathChangesNothing) {
  MakeFreshTree();
  auto* kept = new TestFloatControl(5.0f, kFreshClass);
  RefAnim* record = MakeRecord(kept, RefAnim::Modified);
  // No slot has this name. The number 1 still fits a slot, yet it must not be used in place of the
  // name that failed.
  record->SetPath(PathOf({L"Gamma"}));
  record->Override(parent_);
  EXPECT_EQ(record->GetAnim(), kept);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({1}));
  EXPECT_EQ(parent_->GetReference(1), fresh_);
}

TEST_F(RefAnimReapply, ReplacedRecordPutsItsAnimatableBack) {
  MakeFreshTree();
  // A different class on purpose: a Replaced record puts its animatable back without needing the
  // class to match.
  auto* kept = new TestFloatControl(7.0f, kOtherClass);
  // A handle can be looked up after its object is gone and then gives null; the bare pointer could
  // not be examined without touching freed memory.
  const AnimHandle freshHandle = Animatable::GetHandleByAnim(fresh_);
  RefAnim* record = MakeRecord(kept, RefAnim::Replaced);
  // Forgets the messages sent while the tree was built, so that just those of Override are
  // examined.
  parent_->heard.clear();
  record->Override(parent_);
  EXPECT_EQ(parent_->GetReference(1), kept);
  EXPECT_EQ(Animatable::GetAnimByHandle(freshHandle), nullptr) << "the fresh controller stayed behind";
  EXPECT_EQ(record->GetAnim(), kept);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({2}));
  EXPECT_EQ(record->GetLastOperation(), 120);
  // The parent hears of the new target twice: structure, then change.
  std::vector<RefMessage> notices;
  // Other messages may come in between; the test fixes the number and order of these two kinds
  // alone.
  for (RefMessage m : parent_->heard)
    if (m == REFMSG_SUBANIM_STRUCTURE_CHANGED || m == REFMSG_CHANGE) notices.push_back(m);
  EXPECT_EQ(notices, (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
}

TEST_F(RefAnimReapply, ControllerThatRefusesReplacementNeedsForceApply) {
  struct Case {
    Class_ID freshClass;
    BOOL force;
    bool applied;
  };
  // A controller that refuses replacement blocks the re-apply (step 123), unless force apply is on
  // or the controller has kIKClass; both of those end with step 120.
  const Case cases[] = {{kFreshClass, FALSE, false}, {kFreshClass, TRUE, true}, {kIKClass, FALSE, true}};
  for (const Case& c : cases) {
    // A new tree for each case, since an applied case has already put its kept controller into the
    // slot.
    MakeFreshTree(c.freshClass);
    fresh_->replaceable = FALSE;
    auto* kept = new TestFloatControl(7.0f, kOtherClass);
    RefAnim* record = MakeRecord(kept, RefAnim::Replaced);
    record->SetForceApply(c.force);
    record->Override(parent_);
    EXPECT_EQ(parent_->GetReference(1) == kept, c.applied) << "force " << c.force;
    EXPECT_EQ(record->GetLastOperation(), c.applied ? 120 : 123);
    if (!c.applied) {
      EXPECT_EQ(record->GetPathByNumber(), NumbersOf({1})) << "an unchanged record keeps its numbers";
    }
  }
}

// When kept and fresh controller share a class, a Modified record moves references instead of
// setting one slot, so users of the fresh controller outside the recorded path follow as well.
TEST_F(RefAnimReapply, ModifiedRecordTakesTheFreshAnimatablesPlace) {
  MakeFreshTree();
  auto* kept = new TestFloatControl(7.0f, kFreshClass);
  // Stands outside the owner's tree and uses the same fresh controller. Nothing else owns it, so
  // the test deletes it at the end.
  auto* local = new TestAnim(REF_TARGET_CLASS_ID, kParentClass, {L"Uses"});
  local->ReplaceReference(0, fresh_);
  const AnimHandle freshHandle = Animatable::GetHandleByAnim(fresh_);
  RefAnim* record = MakeRecord(kept, RefAnim::Modified);
  record->Override(parent_);
  EXPECT_EQ(parent_->GetReference(1), kept);
  EXPECT_EQ(local->GetReference(0), kept) << "every reference to the fresh controller moves";
  // With both references moved to the kept controller, nothing holds the fresh one any longer and
  // it is deleted.
  EXPECT_EQ(Animatable::GetAnimByHandle(freshHandle), nullptr);
  EXPECT_EQ(record->GetAnim(), kept);
  EXPECT_EQ(record->GetLastOperation(), 120);
  local->DeleteThis();
}

// A kind other than the plain record, for the fallback's class test.
class OtherKind : public RefAnim {
public:
  // Differs from RefAnim in its class id alone, so the two halves of the next test differ in
  // nothing but the kind of record.
  Class_ID ClassID() override { return RefAnimClassID(0x7E58); }
};

// The classes differ, so references cannot simply move. A plain record copies its kept value 7
// into the fresh controller and binds that; another kind keeps its own controller, leaves the
// fresh value at 1 and ends with step 123.
TEST_F(RefAnimReapply, ModifiedRecordOfAnotherClassFallsBackToAPlainMatch) {
  MakeFreshTree(kFreshClass);
  auto* kept = new TestFloatControl(7.0f, kOtherClass);
  RefAnim* record = MakeRecord(kept, RefAnim::Modified);
  record->Override(parent_);
  EXPECT_EQ(record->GetAnim(), fresh_) << "the plain record binds the fresh controller";
  EXPECT_EQ(fresh_->value, 7.0f) << "after giving it the kept value";
  EXPECT_EQ(parent_->GetReference(1), fresh_);
  EXPECT_EQ(record->GetLastOperation(), 120);

  // The first half changed the fresh controller's value to 7, so the second needs an untouched
  // one.
  MakeFreshTree(kFreshClass);
  auto* kept2 = new TestFloatControl(9.0f, kOtherClass);
  RefAnim* kind = MakeRecord(kept2, RefAnim::Modified, new OtherKind);
  kind->Override(parent_);
  EXPECT_EQ(kind->GetAnim(), kept2) << "only a plain record falls back";
  EXPECT_EQ(fresh_->value, 1.0f);
  EXPECT_EQ(kind->GetLastOperation(), 123);
}

// A Replaced record without an animatable stands for a slot that was emptied locally, so
// re-applying it clears the slot and still counts as applied.
TEST_F(RefAnimReapply, EmptyReplacedRecordDeletesTheFreshSubAnimatable) {
  MakeFreshTree();
  RefAnim* record = MakeRecord(nullptr, RefAnim::Replaced);
  record->Override(parent_);
  EXPECT_EQ(parent_->GetReference(1), nullptr);
  EXPECT_EQ(record->GetLastOperation(), 120);
}

// Entry 1 takes its name from its controller, and the new controller has none to give. The name
// has to be carried over from the path, while entry 0 must keep its own.
TEST_F(RefAnimReapply, ListEntryKeepsTheRecordedNameWhenItsControllerIsReplaced) {
  ListControlBase* list = NewFloatList();
  list->AppendItem(NewLinearFloat(), MSTR(L"Base"));
  list->AppendItem(NewLinearFloat(), MSTR()); // named after its controller's class
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, kParentClass, {L"List"});
  root->ReplaceReference(0, list);
  owner_->SetTarget(root);
  const MSTR entryName = list->SubAnimName(1);
  ASSERT_FALSE(entryName.isNull());

  auto* kept = new TestFloatControl(3.0f, kOtherClass); // a class without a name
  RefAnim* record = owner_->Add(new RefAnim);
  record->SetFlags(RefAnim::Replaced, 0);
  record->SetPath(PathOf({L"List", entryName.data()}));
  // The list is child 1 of the root and the entry, index 1 in the list, is its child 2.
  record->SetPathByNumber(NumbersOf({1, 2}), FALSE);
  record->SetAnim(kept);
  record->Override(root);
  EXPECT_EQ(list->GetSubCtrl(1), kept);
  EXPECT_EQ(list->GetName(1), entryName) << "the entry would have lost its name";
  EXPECT_EQ(list->GetName(0), MSTR(L"Base"));
  EXPECT_EQ(record->GetLastOperation(), 120);
}

// ---------------------------------------------------------------------------
// Parameter blocks.

TEST_F(RefAnimReapply, ParameterBlock1TakesOnlyControllersOfItsType) {
  static const ParamBlockDescID desc[] = {
      {TYPE_FLOAT, L"Amount", TRUE, 0},
      {TYPE_RGBA, L"Colour", TRUE, 1},
  };
  IParamBlock* block = CreateParameterBlock(desc, 2, 1);
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, kParentClass, {L"Block"});
  root->ReplaceReference(0, block);
  owner_->SetTarget(root);

  // Colour is parameter index 1 and path number 2. The path resolves, so the refusal with step 121
  // comes from the type: a float controller cannot drive a TYPE_RGBA parameter.
  auto* floatCtrl = new TestFloatControl(3.0f, kOtherClass);
  RefAnim* onColour = owner_->Add(new RefAnim);
  onColour->SetFlags(RefAnim::Replaced, 0);
  onColour->SetPath(PathOf({L"Block", L"Colour"}));
  onColour->SetPathByNumber(NumbersOf({1, 2}), FALSE);
  onColour->SetAnim(floatCtrl);
  onColour->Override(root);
  EXPECT_EQ(block->GetController(1), nullptr) << "a float controller went onto a colour";
  EXPECT_EQ(onColour->GetLastOperation(), 121);

  auto* amountCtrl = NewLinearFloat();
  RefAnim* onAmount = owner_->Add(new RefAnim);
  onAmount->SetFlags(RefAnim::Replaced, 0);
  onAmount->SetPath(PathOf({L"Block", L"Amount"}));
  onAmount->SetPathByNumber(NumbersOf({1, 1}), FALSE);
  onAmount->SetAnim(amountCtrl);
  onAmount->Override(root);
  EXPECT_EQ(block->GetController(0), amountCtrl);
  EXPECT_EQ(onAmount->GetLastOperation(), 120);
}

// Three entries of one block, each re-applied another way. The path numbers are width 1, length 2
// and height 3, matching x, y and z of GetSize, so each check of the size shows that the kept
// controller really drives its parameter.
TEST_F(RefAnimReapply, ParameterBlock2EntryGetsTheKeptController) {
  auto* box = new BoxObject(Point3(10.0f, 20.0f, 30.0f));
  owner_->SetTarget(box);
  IParamBlock2* block = box->GetParamBlock(0);
  ASSERT_NE(block, nullptr);

  // Replaced: the kept controller becomes the entry's controller.
  FloatKeyControl* kept = NewLinearFloat();
  // Differs from the box's height of 30, so that GetSize().z shows which source is in use.
  float v = 55.0f;
  kept->SetValue(0, &v);
  RefAnim* replaced = owner_->Add(new RefAnim);
  replaced->SetFlags(RefAnim::Replaced, 0);
  replaced->SetPath(PathOf({L"BoxParameters", L"height"}));
  replaced->SetPathByNumber(NumbersOf({2, 3}), FALSE);
  replaced->SetAnim(kept);
  replaced->Override(box);
  EXPECT_EQ(block->GetController(BoxObject::kHeight), kept);
  EXPECT_EQ(box->GetSize().z, 55.0f);
  EXPECT_EQ(replaced->GetLastOperation(), 120);

  // Modified, with nothing there yet: the kept float controller goes on.
  FloatKeyControl* width = NewLinearFloat();
  float w = 4.0f;
  width->SetValue(0, &w);
  RefAnim* modified = owner_->Add(new RefAnim);
  modified->SetFlags(RefAnim::Modified, 0);
  modified->SetPath(PathOf({L"BoxParameters", L"width"}));
  modified->SetPathByNumber(NumbersOf({2, 1}), FALSE);
  modified->SetAnim(width);
  modified->Override(box);
  EXPECT_EQ(block->GetController(BoxObject::kWidth), width);
  EXPECT_EQ(box->GetSize().x, 4.0f);

  // Modified, over a fresh controller of the same class: references move.
  FloatKeyControl* freshLength = NewLinearFloat();
  block->SetController(BoxObject::kLength, 0, freshLength);
  FloatKeyControl* keptLength = NewLinearFloat();
  float l = 8.0f;
  keptLength->SetValue(0, &l);
  RefAnim* overFresh = owner_->Add(new RefAnim);
  overFresh->SetFlags(RefAnim::Modified, 0);
  overFresh->SetPath(PathOf({L"BoxParameters", L"length"}));
  overFresh->SetPathByNumber(NumbersOf({2, 2}), FALSE);
  overFresh->SetAnim(keptLength);
  overFresh->Override(box);
  EXPECT_EQ(block->GetController(BoxObject::kLength), keptLength);
  EXPECT_EQ(box->GetSize().y, 8.0f);
}

// A block of no class: a table of amounts and a value that is not saved.
ParamBlockDesc2 tableBlockDesc(0, L"TableBlock", 0, nullptr, 0, 0,
                               {
                                   ParamDef(0, L"amounts", TYPE_FLOAT_TAB, P_ANIMATABLE).Default(0.0f),
                                   ParamDef(1, L"cache", TYPE_FLOAT, P_ANIMATABLE | P_TRANSIENT).Default(0.0f),
                               });

// An element of a table is addressed by two indices, the parameter and the element, whereas a
// plain parameter uses element 0.
TEST_F(RefAnimReapply, TableElementsAndUnsavedParameters) {
  IParamBlock2* block = CreateParameterBlock2(&tableBlockDesc, nullptr);
  block->SetCount(0, 3);
  FloatKeyControl* freshElement = NewLinearFloat();
  // Elements 0 and 2 stay without a controller, so a walk that lands on the wrong element cannot
  // find freshElement.
  block->SetController(0, 1, freshElement);
  // A block under another animatable is named by its descriptor.
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, kParentClass, {L"Block"});
  root->ReplaceReference(0, block);
  owner_->SetTarget(root);

  // Element 1 of the table: the record's controller takes its place.
  FloatKeyControl* keptElement = NewLinearFloat();
  RefAnim* element = owner_->Add(new RefAnim);
  element->SetFlags(RefAnim::Modified, 0);
  element->SetPath(PathOf({L"TableBlock", L"amounts", L"TabItem"}));
  element->SetPathByNumber(NumbersOf({1, 1, 1}), FALSE);
  element->SetAnim(keptElement);
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // The table is no animatable of its own: the parent is the block, tabIndex selects the parameter
  // and subIndex the element in it. The -1 set above is no valid index, so an output left
  // unwritten shows.
  ASSERT_TRUE(element->GetAnimByPath(root, found, parent, subIndex, tabIndex, used));
  EXPECT_EQ(found, freshElement);
  EXPECT_EQ(parent, block);
  EXPECT_EQ(subIndex, 1);
  EXPECT_EQ(tabIndex, 0) << "the table's parameter index";
  element->Override(root);
  EXPECT_EQ(block->GetController(0, 1), keptElement);
  EXPECT_EQ(element->GetLastOperation(), 120);

  // A value the block does not save is re-applied only with force apply.
  FloatKeyControl* keptCache = NewLinearFloat();
  RefAnim* cache = owner_->Add(new RefAnim);
  cache->SetFlags(RefAnim::Replaced, 0);
  cache->SetPath(PathOf({L"TableBlock", L"cache"}));
  cache->SetPathByNumber(NumbersOf({1, 2}), FALSE);
  cache->SetAnim(keptCache);
  cache->Override(root);
  EXPECT_EQ(block->GetController(1, 0), nullptr);
  EXPECT_EQ(cache->GetLastOperation(), 122);
  cache->SetForceApply(TRUE);
  // The same record is applied again, so the refusal with step 122 must have left its controller
  // and its Replaced flag in place.
  cache->Override(root);
  EXPECT_EQ(block->GetController(1, 0), keptCache);
  EXPECT_EQ(cache->GetLastOperation(), 120);
}

// ---------------------------------------------------------------------------
// The whole round: a file merged, an edit learnt, the merged node deleted
// and the file merged again.

TEST_F(RefAnimReapply, EditSurvivesAFreshMergeOfTheFile) {
  Interface* ip = GetCOREInterface();
  const std::filesystem::path file = TestFolder() / "kv_refanim_reapply_source.kvs";
  {
    auto* box = new BoxObject(Point3(10.0f, 10.0f, 10.0f));
    INode* node = ip->CreateObjectNode(box);
    node->SetName(L"Crate");
    // Height needs a controller in the file, because the record is bound to a controller and not
    // to a bare value.
    box->GetParamBlock(0)->SetController(BoxObject::kHeight, 0, NewLinearFloat());
    box->SetSize(Point3(10.0f, 10.0f, 12.0f));
    ip->SaveToFile(file.wstring().c_str());
    // Empties the scene, so that the name "Crate" later finds the merged node and not this one.
    ip->ResetScene();
  }

  ip->MergeFromFile(file.wstring().c_str());
  INode* first = ip->GetINodeByName(L"Crate");
  ASSERT_NE(first, nullptr);
  owner_->SetTarget(first);
  auto* firstBox = dynamic_cast<BoxObject*>(first->GetObjectRef());
  ASSERT_NE(firstBox, nullptr);
  Control* edited = firstBox->GetParamBlock(0)->GetController(BoxObject::kHeight);
  ASSERT_NE(edited, nullptr);
  RefAnim* record = owner_->Add(new RefAnim);
  record->SetPath(PathOf({L"BO", L"BoxParameters", L"height"}));
  record->SetPathByNumber(NumbersOf({4, 2, 3}), FALSE);
  // No flag is set here, unlike in the tests above; the record has to learn Modified from the edit
  // itself.
  record->SetAnim(edited);

  // The user's edit, learnt by the record.
  theHold.Begin();
  // Only the height changes, from 12 to 42, so the notice reaches the record through the
  // controller it watches.
  firstBox->SetSize(Point3(10.0f, 10.0f, 42.0f));
  theHold.Accept(L"height");
  ASSERT_EQ(record->GetFlags(), RefAnim::Modified);

  // Unload and load again.
  theHold.ClearUndoBuffer();
  // The controller outlives its node because the record, now Modified, holds it with a real
  // reference.
  ip->DeleteNode(first);
  // While loading, records do not take the merge's own changes for local edits, and their
  // animatable reference may be transferred. The state therefore stays Loading until Override is
  // done.
  SetOperationState(Loading);
  ip->MergeFromFile(file.wstring().c_str());
  INode* second = ip->GetINodeByName(L"Crate");
  ASSERT_NE(second, nullptr);
  owner_->SetTarget(second);
  auto* secondBox = dynamic_cast<BoxObject*>(second->GetObjectRef());
  ASSERT_NE(secondBox, nullptr);
  // Shows that the merge brought back 12, so the 42 found after Override can come only from the
  // record.
  EXPECT_EQ(secondBox->GetSize().z, 12.0f) << "the file's value";
  record->Override(second);
  SetOperationState(Idle);

  EXPECT_EQ(secondBox->GetParamBlock(0)->GetController(BoxObject::kHeight), edited);
  EXPECT_EQ(secondBox->GetSize().z, 42.0f) << "the local edit is back";
  EXPECT_EQ(record->GetAnim(), edited);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({4, 2, 3}));
  EXPECT_EQ(record->GetLastOperation(), 120);
  std::error_code ignored;
  // The overload with an error code does not throw, so a file that cannot be removed does not fail
  // the test.
  std::filesystem::remove(file, ignored);
}

} // namespace
