// The independent-references record: which change of the tracked object it
// swallows, which it takes for a private edit (Toggled) and which for a
// re-pointed reference (Modified); what a reload gives a toggled local
// object; its chunks.
#include "plugin/noderef/RefNodeFixture.h"
#include "plugin/support/RecordChunks.h"
#include "host/support/TestAnimatables.h"

#include "handlers/objects/RefAnimIndepRefs.h"
#include "records/RefHolder.h"

namespace {

// Reference 3 has this class and a second user at once, so the tests can tell whether the class or
// the sharing decides; the class is expected to win.
constexpr Class_ID kSharedByEveryUser{0x1036, 0};

class IndepRefsScene : public RefNodeFixture {
protected:
  // The tracked object in a node: reference 0 a target another object uses
  // too, 1 a target only it uses, 2 a sub-animatable of its own, 3 a target
  // of class (0x1036, 0) that another object uses too.
  void SetUp() override {
    RefNodeFixture::SetUp();
    // MakeObject has to run before the other user is built, because its first call creates shared_
    // and everyUsers_, which are null until then.
    object_ = MakeObject();
    objectNode_ = GetCOREInterface()->CreateObjectNode(object_);
    objectNode_->SetName(L"Object");
    auto* otherUser = new TestObject;
    otherUser->SetRef(0, shared_).SetRef(1, everyUsers_);
    GetCOREInterface()->CreateObjectNode(otherUser)->SetName(L"OtherUser");
  }

  // Repeated calls reuse the two shared targets but create new targets for references 1 and 2. A
  // fresh copy made for a reload thus agrees with the tracked object on references 0 and 3 and
  // differs on 1 and 2.
  TestObject* MakeObject() {
    if (!shared_) {
      shared_ = new TestAnim;
      everyUsers_ = new TestAnim;
      everyUsers_->SetClass(kSharedByEveryUser);
    }
    auto* object = new TestObject;
    object->SetRef(0, shared_).SetRef(1, new TestAnim).SetRef(2, new TestAnim).SetRef(3, everyUsers_);
    object->AddSubRef(L"Own", 2);
    return object;
  }

  // The holder node keeps the record referenced in the scene. The paths name the place where
  // Reload later puts the fresh object: "Object", the root's first sub-animatable, numbered 1.
  // SetAnim comes last, when the other user from SetUp already exists and sharing can be seen.
  RefAnimIndepRefs* Bind() {
    auto* record = new RefAnimIndepRefs;
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    GetCOREInterface()->CreateObjectNode(holder)->SetName(L"RecordHolder");
    record->SetPath(PathNames{MSTR(L"Object")});
    record->SetPathByNumber(PathNumbers{1}, FALSE);
    record->SetAnim(object_);
    return record;
  }

  static void Change(ReferenceTarget* target) { target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }

  TestAnim* shared_ = nullptr;
  TestAnim* everyUsers_ = nullptr;
  TestObject* object_ = nullptr;
  INode* objectNode_ = nullptr;
};

TEST_F(IndepRefsScene, RefAnimIndepRefsFlagsEachReference) {
  RefAnimIndepRefs* record = Bind();
  ASSERT_EQ(record->NumMirrored(), 4);
  // The four mirrors sit in slots 1 to 4 behind one further slot, so the object's reference i is
  // the record's reference i + 1.
  EXPECT_EQ(record->NumRefs(), 5);
  EXPECT_TRUE(record->IsIndependent(0)) << "used by another object";
  EXPECT_FALSE(record->IsIndependent(1)) << "used by the object alone";
  EXPECT_TRUE(record->IsIndependent(2)) << "a sub-animatable";
  EXPECT_FALSE(record->IsIndependent(3)) << "class (0x1036, 0) is private whoever uses it";
  // Before an edit neither the mirrors nor the object count as real dependencies. The object
  // becomes one as soon as Toggled or Modified is set, as the edit cases check.
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(record->IsRealDependency(record->GetReference(i)));
  EXPECT_FALSE(record->IsRealDependency(object_));

  MSTR info;
  record->GetInfo(info);
  const std::wstring text = info.str();
  const std::size_t at = text.find(L"\nanimRefs: \n");
  ASSERT_NE(at, std::wstring::npos);
  // The searched heading holds two line breaks itself and each of the four references adds one, so
  // six are expected from there to the end of the text.
  EXPECT_EQ(std::count(text.begin() + static_cast<long>(at), text.end(), L'\n'), 2 + 4) << "one line per reference";
}

// In the names, "ThenObject" stands for the change the object passes on from its target. The test
// notifies the target only, except in SharedThenTwoObject, where it also changes the object itself
// afterwards.
enum class Edit { SharedThenObject, PrivateThenObject, ObjectAlone, EveryUsersThenObject, Repointed, SharedThenTwoObject };

struct IndepCase {
  const char* name;
  Edit edit;
  int flags;
};

// Lets a failing case be printed by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const IndepCase& c) { return out << c.name; }

// The flags are those expected right after the edit, with 0 for a swallowed change. A shared
// change excuses only the one relay that follows it: in the second row the flags are still 0 after
// shared_ changes, and the object's own change then gives Toggled.
const IndepCase kIndepCases[] = {
    {"SharedChangeIsSwallowed", Edit::SharedThenObject, 0},
    {"SecondChangeAfterASharedOneIsJudged", Edit::SharedThenTwoObject, RefAnim::Toggled},
    {"PrivateChangeToggles", Edit::PrivateThenObject, RefAnim::Toggled},
    {"OwnChangeToggles", Edit::ObjectAlone, RefAnim::Toggled},
    {"ClassSharedByEveryUserIsPrivate", Edit::EveryUsersThenObject, RefAnim::Toggled},
    {"RepointedReferenceModifies", Edit::Repointed, RefAnim::Modified},
};

class IndepRefsEdits : public IndepRefsScene, public ::testing::WithParamInterface<IndepCase> {};

TEST_P(IndepRefsEdits, TheObjectsChangeIsJudgedByWhatItReferences) {
  const IndepCase& c = GetParam();
  // The record is bound before the hold begins, so the undo at the end takes back the edit and its
  // flag but not the binding.
  RefAnimIndepRefs* record = Bind();
  theHold.Begin();
  switch (c.edit) {
  case Edit::SharedThenObject:
    Change(shared_);
    break;
  case Edit::SharedThenTwoObject:
    Change(shared_);
    EXPECT_EQ(record->GetFlags(), 0);
    Change(object_);
    break;
  case Edit::PrivateThenObject:
    Change(object_->GetReference(1));
    break;
  case Edit::ObjectAlone:
    Change(object_);
    break;
  case Edit::EveryUsersThenObject:
    Change(everyUsers_);
    break;
  case Edit::Repointed:
    // The new target makes reference 1 differ from its mirror, and the change message gives the
    // record the occasion to compare them. That is why this case ends in Modified where a plain
    // change of the object ends in Toggled.
    object_->SetRef(1, new TestAnim);
    Change(object_);
    break;
  }
  theHold.Accept(L"edit");
  EXPECT_EQ(record->GetFlags(), c.flags);
  EXPECT_EQ(record->IsRealDependency(object_) != FALSE, c.flags != 0);
  theHold.Undo();
  EXPECT_EQ(record->GetFlags(), 0) << "the bit is undoable";
}

// GoogleTest builds test names from these strings and allows only letters, digits and underscores,
// without duplicates. New rows need names of that form.
INSTANTIATE_TEST_SUITE_P(RefAnimIndepRefs, IndepRefsEdits, ::testing::ValuesIn(kIndepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndepRefsScene, RefAnimIndepRefsCollectFindsARepointedReference) {
  RefAnimIndepRefs* record = Bind();
  {
    OperationStateScope loading(Loading);
    // The swap is made while loading, not as a user edit. Collect runs after the scope has closed
    // and has to find that reference 0 no longer matches its mirror.
    object_->SetRef(0, new TestAnim);
  }
  record->Collect(nullptr);
  EXPECT_TRUE(record->IsModified());
}

// The reload: a root whose sub-animatable "Object" is the fresh copy.
class IndepRefsReload : public IndepRefsScene {
protected:
  // Returns what stands at the root's reference 0 after Override, since the record may have put
  // the local object there in place of fresh. Callers compare the result with object_ or fresh to
  // see which one won.
  ReferenceTarget* Reload(RefAnimIndepRefs* record, TestObject* fresh) {
    auto* root = new TestObject;
    root->SetRef(0, fresh).AddSubRef(L"Object", 0);
    GetCOREInterface()->CreateObjectNode(root)->SetName(L"FreshRoot");
    OperationStateScope loading(Loading);
    record->Override(root);
    return root->GetReference(0);
  }
};

TEST_F(IndepRefsReload, RefAnimIndepRefsToggledObjectTakesTheFilesIndependentReferences) {
  RefAnimIndepRefs* record = Bind();
  ReferenceTarget* localPrivate = object_->GetReference(1);
  Change(object_);
  ASSERT_TRUE(record->TestFlag(RefAnim::Toggled));

  TestObject* fresh = MakeObject();
  auto* freshShared = new TestAnim;
  auto* freshOwn = new TestAnim;
  // Only references 0 and 2 are replaced, the two the record holds to be independent. Together
  // with the new private target from MakeObject, this lets the checks tell for each slot whether
  // the file's or the local target was kept.
  fresh->SetRef(0, freshShared).SetRef(2, freshOwn);
  ReferenceTarget* inPlace = Reload(record, fresh);

  EXPECT_EQ(inPlace, object_) << "the local object took the fresh one's place";
  EXPECT_EQ(object_->GetReference(0), freshShared);
  EXPECT_EQ(object_->GetReference(1), localPrivate) << "its private data stays local";
  EXPECT_EQ(object_->GetReference(2), freshOwn);
  EXPECT_EQ(record->GetAnim(), object_);
  EXPECT_EQ(record->GetReference(1), freshShared) << "the mirror follows";
}

TEST_F(IndepRefsReload, RefAnimIndepRefsToggledObjectWithAnotherReferenceCountReplacesTheFreshOne) {
  RefAnimIndepRefs* record = Bind();
  Change(object_);
  TestObject* fresh = MakeObject();
  // A fifth reference against the local object's four: with unequal counts the references are not
  // merged slot by slot.
  fresh->SetRef(4, new TestAnim);
  ReferenceTarget* shared = object_->GetReference(0);
  EXPECT_EQ(Reload(record, fresh), object_);
  EXPECT_EQ(object_->GetReference(0), shared) << "taken whole, nothing from the file";
}

TEST_F(IndepRefsReload, RefAnimIndepRefsUneditedRecordFollowsTheFreshObject) {
  // With no flag set there is no local edit to protect, so the fresh object stays in the root and
  // the record moves over to it.
  RefAnimIndepRefs* record = Bind();
  TestObject* fresh = MakeObject();
  EXPECT_EQ(Reload(record, fresh), fresh);
  EXPECT_EQ(record->GetAnim(), fresh);
  EXPECT_EQ(record->NumMirrored(), 4);
}

TEST_F(IndepRefsScene, RefAnimIndepRefsChunksRoundTripAndMissingFlagsArePrivate) {
  RefAnimIndepRefs* record = Bind();
  RefAnimIndepRefs loaded;
  ASSERT_EQ(LoadChunks(loaded, SavedChunks(*record)), IO_OK);
  ASSERT_EQ(loaded.NumMirrored(), 4) << "slots for the reference system";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded.IsIndependent(i), record->IsIndependent(i)) << i;

  // Three references announced, one flag stored.
  ChunkWriter writer;
  // The count comes first and announces three slots, while the flag chunk holds a single 1. Slot 0
  // becomes independent, and slots 1 and 2 fall back to private, the value under which a toggled
  // object keeps its local target.
  writer.BeginChunk(RefAnimIndepRefs::kMirrorCountChunk);
  writer.PutI32(3);
  writer.EndChunk();
  writer.BeginChunk(RefAnimIndepRefs::kIndependentChunk);
  writer.PutI32(1);
  writer.EndChunk();
  RefAnimIndepRefs partial;
  ASSERT_EQ(LoadChunks(partial, writer.Bytes()), IO_OK);
  ASSERT_EQ(partial.NumMirrored(), 3);
  EXPECT_TRUE(partial.IsIndependent(0));
  EXPECT_FALSE(partial.IsIndependent(1));
  EXPECT_FALSE(partial.IsIndependent(2));

  ChunkWriter absurd;
  absurd.BeginChunk(RefAnimIndepRefs::kMirrorCountChunk);
  // A negative count must fail the load and leave the record without slots, not be used as a size.
  absurd.PutI32(-5);
  absurd.EndChunk();
  RefAnimIndepRefs refused;
  EXPECT_NE(LoadChunks(refused, absurd.Bytes()), IO_OK);
  EXPECT_EQ(refused.NumMirrored(), 0);
}

} // namespace
