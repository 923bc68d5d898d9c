// The modifier records of a node's stack: a locally edited modifier is kept
// through a reload (in a carrier with its local data, or with a copy of its
// ModContext) and re-linked into the fresh stack; what a scene save and a
// duplicate leave on the record; the kept ModContext's chunk.
#include "plugin/noderef/ModifierRecordsFixture.h"
#include "plugin/handlers/RecordScene.h"
#include "plugin/support/RecordChunks.h"

#include "handlers/objects/RefAnimMod.h"
#include "handlers/objects/RefAnimPointMod.h"
#include "notify/Notify.h"
#include "objects/ModContext.h"
#include "objects/ValueModifier.h"
#include "util/DuplicatedRecords.h"

#include <cstring>

namespace {

// Where a node's stacks hold mod.
struct StackPlace {
  // A null stack together with index -1 means that no stack of the node holds the modifier.
  IDerivedObject* stack = nullptr;
  int index = -1;
};

// The levels are gathered first, the world-space stack and then the object-space stacks from the
// top down, and searched in that order. The walk ends at a null reference or at the first object
// that is not a derived object, which is the base object.
StackPlace PlaceOf(INode* node, Modifier* mod) {
  std::vector<IDerivedObject*> levels;
  if (IDerivedObject* ws = node->GetWSMDerivedObject()) levels.push_back(ws);
  for (Object* obj = node->GetObjectRef(); obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
    auto* level = static_cast<IDerivedObject*>(obj);
    levels.push_back(level);
    obj = level->GetObjRef();
  }
  for (IDerivedObject* level : levels)
    for (int i = 0; i < level->NumModifiers(); ++i)
      if (level->GetModifier(i) == mod) return {level, i};
  return {};
}

// The world-space stack wins when it holds a modifier, which lets the WorldSpace case share this
// helper. Otherwise the first modifier of the object-space stack is taken, so a node with such a
// stack must have at least one modifier in it.
ValueModifier* OnlyValueModifier(INode* node) {
  IDerivedObject* ws = node->GetWSMDerivedObject();
  if (ws && ws->NumModifiers() > 0) return dynamic_cast<ValueModifier*>(ws->GetModifier(0));
  auto* os = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
  return os ? dynamic_cast<ValueModifier*>(os->GetModifier(0)) : nullptr;
}

// Reference 1 of a modifier record is the carrier slot. It is filled only while a local modifier
// has to be held together with its local data.
ReferenceTarget* CarrierOf(RefAnim* record) { return record ? record->GetReference(1) : nullptr; }

struct ModifiedCase {
  const char* name;
  ValueModifier::Kind kind;
  // Weights the local edit gives the node (none: the modifier keeps none).
  std::vector<float> weights;
};

// Lets a failing parameterised test print the case by its name.
std::ostream& operator<<(std::ostream& out, const ModifiedCase& c) { return out << c.name; }

const ModifiedCase kModifiedCases[] = {
    {"ObjectSpaceWithLocalData", ValueModifier::Kind::Value, {0.5f, 0.25f}},
    {"ObjectSpaceWithoutLocalData", ValueModifier::Kind::PlainValue, {}},
    {"WorldSpace", ValueModifier::Kind::WorldValue, {}},
    {"PointLevel", ValueModifier::Kind::PointEdit, {2.0f, 3.0f}},
};

class ModifiedModifier : public ModifierRecordsFixture, public ::testing::WithParamInterface<ModifiedCase> {};

TEST_P(ModifiedModifier, TheLocalModifierTakesTheFreshOnesPlaceWithItsData) {
  const ModifiedCase& c = GetParam();
  // Counted before any modifier exists. The block below ends before the final count, and only what
  // the scene or the undo buffer still holds could then keep local data alive.
  const int liveBefore = PointWeightsData::LiveCount();
  {
    INode* crate = WriteStackFile("source.kvs", [&](INode* node) { Add(node, new ValueModifier(c.kind)); });
    RefNode* owner = KeepRecord(crate);
    ValueModifier* local = OnlyValueModifier(crate);
    RefAnim* record = RecordOf(owner, local);
    ASSERT_NE(record, nullptr);

    local->SetValue(5.0f);
    // The weights go into the local data of the stack entry, not into the modifier. They are
    // therefore lost at a reload unless the record carries them over, which the value 5.0 alone
    // would not show.
    if (!c.weights.empty()) {
      const StackPlace place = PlaceOf(crate, local);
      ASSERT_TRUE(local->SetWeightsIn(place.stack, place.index, c.weights));
    }
    // A reload keeps the modifier only for a marked record, so without this mark the checks below
    // would fail for another reason than the one under test.
    ASSERT_TRUE(record->TestFlag(RefAnim::Modified));

    INode* fresh = ReloadFrom(owner, PathOf("source.kvs"));
    ASSERT_NE(fresh, nullptr);
    const StackPlace place = PlaceOf(fresh, local);
    ASSERT_NE(place.stack, nullptr) << "the local modifier is in the fresh stack";
    // A count of 1 rules out that the local modifier was inserted beside the fresh one, which
    // PlaceOf alone would not notice.
    EXPECT_EQ(place.stack->NumModifiers(), 1) << "in place of the fresh one";
    EXPECT_EQ(record->GetAnim(), local);
    // The carrier has done its work once the modifier is linked into the fresh stack, and a
    // reference left here would keep the modifier alive beyond it.
    EXPECT_EQ(CarrierOf(record), nullptr);
    PointWeightsData* weights = ValueModifier::WeightsIn(place.stack, place.index);
    if (c.weights.empty()) {
      EXPECT_EQ(weights, nullptr);
    } else {
      ASSERT_NE(weights, nullptr);
      EXPECT_EQ(weights->weights, c.weights);
    }
    // Only a record that kept a ModContext has something to compare. If the stack used the kept
    // one itself, two owners would share a single ModContext and its local data.
    if (auto* kept = dynamic_cast<RefAnimMod*>(record); kept && kept->GetKeptModContext()) {
      EXPECT_NE(place.stack->GetModContext(place.index), kept->GetKeptModContext())
          << "the stack has its own copy of the kept ModContext";
    }

    // A second reload repeats the cycle with the same modifier.
    INode* again = ReloadFrom(owner, PathOf("source.kvs"));
    // The second cycle starts from the modifier that the first one linked in, so it fails if the
    // record lost its mark or its binding on the way.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(PlaceOf(again, local).stack, nullptr);
    EXPECT_EQ(local->GetValue(), 5.0f);
  }
  // Both the scene and the undo buffer can hold modifiers with their local data, so both are
  // emptied before the count is compared. A higher count means a leak, a lower one a double free.
  GetCOREInterface()->ResetScene();
  theHold.ClearUndoBuffer();
  EXPECT_EQ(PointWeightsData::LiveCount(), liveBefore) << "every local data freed, once";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModifiedModifier, ::testing::ValuesIn(kModifiedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModifierRecordsFixture, AnUneditedModifierLeavesTheFreshStackAlone) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) { Add(node, new ValueModifier(ValueModifier::Kind::Value)); });
  RefNode* owner = KeepRecord(crate);
  ValueModifier* local = OnlyValueModifier(crate);
  RefAnim* record = RecordOf(owner, local);
  ASSERT_NE(record, nullptr);
  INode* fresh = ReloadFrom(owner, PathOf("source.kvs"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(PlaceOf(fresh, local).stack, nullptr);
  // The file was written with an unedited modifier, so 0.0 is its stored value.
  EXPECT_EQ(OnlyValueModifier(fresh)->GetValue(), 0.0f);
}

TEST_F(ModifierRecordsFixture, SetFlagIgnoresTheLocalDependencyBitAlone) {
  struct Row {
    int mask;
    int expected;
  };
  // LocDep alone must leave a RefAnimMod at 0. Together with Modified the whole mask is stored,
  // giving 6, so the bit is dropped only when it comes alone and is not simply masked out.
  for (const Row& row : {Row{RefAnim::LocDep, 0}, Row{RefAnim::LocDep | RefAnim::Modified, 6}}) {
    for (RefAnim* record : {static_cast<RefAnim*>(new RefAnimMod), static_cast<RefAnim*>(new RefAnimPointMod)}) {
      record->SetFlag(row.mask, TRUE, FALSE);
      // The point-level record keeps the base rule.
      const int expected = dynamic_cast<RefAnimPointMod*>(record) ? row.mask : row.expected;
      EXPECT_EQ(record->GetFlags(), expected) << "mask " << row.mask;
      record->SetFlag(row.mask, FALSE, FALSE);
      EXPECT_EQ(record->GetFlags(), 0);
      record->MaybeAutoDelete();
    }
  }
}

TEST_F(ModifierRecordsFixture, TheKeptModContextChunkRoundTripsBitForBit) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) {
    Add(node, new ValueModifier(ValueModifier::Kind::PlainValue));
  });
  RefNode* owner = KeepRecord(crate);
  ValueModifier* local = OnlyValueModifier(crate);
  auto* record = dynamic_cast<RefAnimMod*>(RecordOf(owner, local));
  ASSERT_NE(record, nullptr);

  // The record without a kept ModContext comes first, to show that loading does not invent one.
  RefAnimMod empty;
  RefAnimMod emptyLoaded;
  ASSERT_EQ(LoadChunks(emptyLoaded, SavedChunks(empty)), IO_OK);
  EXPECT_EQ(emptyLoaded.GetKeptModContext(), nullptr) << "no chunk 0x933 without a kept ModContext";

  const StackPlace place = PlaceOf(crate, local);
  ModContext* mc = place.stack->GetModContext(place.index);
  // The values are chosen to reveal lossy storage: 1e-7 vanishes when rounded to a few decimals,
  // and the unequal box corners show swapped components or swapped corners.
  mc->tm->SetRow(3, Point3(1.5f, -2.25f, 1e-7f));
  *mc->box = Box3(Point3(-1.0f, -2.0f, -3.0f), Point3(4.0f, 5.0f, 6.125f));
  local->SetValue(3.0f);
  // PlainValue keeps no local data, so this collect copies the ModContext instead of filling a
  // carrier. It has to follow the edits above, because the copy is taken as things stand now.
  record->Collect(crate);
  ASSERT_NE(record->GetKeptModContext(), nullptr);

  RefAnimMod loaded;
  ASSERT_EQ(LoadChunks(loaded, SavedChunks(*record)), IO_OK);
  ModContext* kept = loaded.GetKeptModContext();
  ASSERT_NE(kept, nullptr);
  // The loaded ModContext is compared with the one in the stack and not with the record's copy, so
  // the check covers both the copying at the collect and the chunk. Comparing bytes leaves no room
  // for float tolerance.
  EXPECT_EQ(std::memcmp(kept->tm, mc->tm, sizeof(Matrix3)), 0);
  EXPECT_EQ(std::memcmp(&kept->box->pmin, &mc->box->pmin, sizeof(Point3)), 0);
  EXPECT_EQ(std::memcmp(&kept->box->pmax, &mc->box->pmax, sizeof(Point3)), 0);
  EXPECT_TRUE(loaded.TestFlag(RefAnim::Modified));
}

TEST_F(ModifierRecordsFixture, SavesAndDuplicatesHoldTheCarrierOnlyForTheirOwnRun) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) { Add(node, new ValueModifier(ValueModifier::Kind::Value)); });
  RefNode* owner = KeepRecord(crate);
  ValueModifier* local = OnlyValueModifier(crate);
  RefAnim* record = RecordOf(owner, local);
  ASSERT_NE(record, nullptr);
  const StackPlace place = PlaceOf(crate, local);
  // The weights give the stack entry local data, which is what makes a collect use the carrier.
  ASSERT_TRUE(local->SetWeightsIn(place.stack, place.index, {1.0f}));

  {
    OperationStateScope saving(PreSave);
    record->Collect(crate);
    // A second collect within one save must not add a second hold or registration that a single
    // post-save would leave behind.
    record->Collect(crate);
  }
  EXPECT_NE(CarrierOf(record), nullptr);
  // Sent by hand because no file is written here; the record listens for it to end its hold.
  BroadcastNotification(NOTIFY_FILE_POST_SAVE, nullptr);
  EXPECT_EQ(CarrierOf(record), nullptr) << "the post-save drops the carrier";
  {
    // The first post-save also ends the registration, so another save has to register anew. A
    // record that believed itself still registered would keep its carrier from here on.
    OperationStateScope saving(PreSave);
    record->Collect(crate);
  }
  BroadcastNotification(NOTIFY_FILE_POST_SAVE, nullptr);
  EXPECT_EQ(CarrierOf(record), nullptr) << "registered again after the first ran";

  {
    OperationStateScope duplicating(Duplicating);
    record->Collect(crate);
  }
  Tab<ReferenceMaker*>& listed = GetDuplicatedRecordList();
  ASSERT_EQ(listed.Count(), 1);
  EXPECT_EQ(listed[0], record);
  EXPECT_NE(CarrierOf(record), nullptr);
  // A duplicate would release the listed records when it is done. The test does both steps itself:
  // first the references, then the list, which is shared and would otherwise hand this record to
  // later tests.
  record->ReleaseExtraRefs();
  listed.ZeroCount();
  EXPECT_EQ(CarrierOf(record), nullptr);
  EXPECT_EQ(PlaceOf(crate, local).stack, place.stack) << "the node's stack still holds the modifier";
}

} // namespace
