// How a node record's modifier entries follow the live stacks while the user
// works: indices and separators of a stack with several levels, the "Mods"
// records moving with their modifiers, structure changes the entries cannot
// follow one by one, and Advanced Reset over a shared stack.
#include "ModifierRecordsFixture.h"

#include "noderef/ModsResetFlag.h"
#include "records/RefAnim.h"
#include "records/RefHolder.h"

namespace {

using ModifierMonitoringTest = ModifierRecordsFixture;

// Gives the top object-space level, even when world-space modifiers sit above it. The cast yields
// null for a node whose object has no modifier stack, and the tests dereference the result
// unchecked, so call it only on nodes that have an object-space modifier.
IDerivedObject* Level(INode* node) { return dynamic_cast<IDerivedObject*>(node->GetObjectRef()); }

// A plain value copy of what the tests check in an entry, so a whole list can be compared with one
// ==.
struct EntryView {
  std::wstring name;
  int index;
  BYTE state;
  bool operator==(const EntryView&) const = default;
};

std::vector<EntryView> View(const RefModifierList& list) {
  std::vector<EntryView> view;
  // A null entry is shown as "null" with index 0 and state 0, so a hole in the list fails the
  // comparison instead of crashing the test.
  for (RefModifier* e : list) view.push_back(e ? EntryView{e->name.data(), e->index, e->state} : EntryView{L"null", 0, 0});
  return view;
}

// gtest picks this up by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of EntryView. An entry prints as name:index:state, for example A:2:0.
std::ostream& operator<<(std::ostream& out, const EntryView& e) {
  return out << WStr(e.name.c_str()).ToUTF8() << ":" << e.index << ":" << static_cast<int>(e.state);
}

// The path numbers of the record's "Mods" record of the modifier named name.
std::vector<int> ModsNumbers(RefNode* record, const MCHAR* name) {
  for (RefAnim* anim : record->GetRefAnims()) {
    if (!anim) continue;
    const PathNames names = anim->GetPath();
    // Only a path of exactly two parts is the modifier's own record; longer paths under the same
    // modifier are skipped. The first match wins.
    if (names.Count() == 2 && names[0] == WStr(L"Mods") && names[1] == WStr(name)) {
      const PathNumbers numbers = anim->GetPathByNumber();
      return std::vector<int>(numbers.begin(), numbers.end());
    }
  }
  // No match gives an empty vector, which differs from the number pairs the tests expect.
  return {};
}

TEST_F(ModifierMonitoringTest, EntriesCountFromTheBottomOfTheWholeStackWithASeparatorBetweenLevels) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) {
    Add(node, Named(new BendModifier, L"C"));
    // The new level wraps the object that already carries C, so A and B end up above C in a level
    // of their own.
    IDerivedObject* upper = CreateDerivedObject(node->GetObjectRef());
    node->SetObjectRef(upper);
    upper->AddModifier(Named(new BendModifier, L"B"));
    upper->AddModifier(Named(new BendModifier, L"A"));
    Add(node, Named(new TestWSModifier, L"W1"));
    Add(node, Named(new TestWSModifier, L"W2"));
  });
  // The text reads from the top down: world-space modifiers before the slash, commas within a
  // level, a bar between levels.
  ASSERT_EQ(StackText(crate), L"W2,W1/A,B|C");
  RefNode* record = KeepRecord(crate);
  // Lists run from the top down while indices count from the bottom across levels and both kinds
  // of modifier: C 0, B 1, A 2, W1 3, W2 4.
  EXPECT_EQ(View(record->GetWSRefMods()), (std::vector<EntryView>{{L"W2", 4, 0}, {L"W1", 3, 0}}));
  EXPECT_EQ(View(record->GetOSRefMods()),
            (std::vector<EntryView>{{L"A", 2, 0}, {L"B", 1, 0}, {L"***", -1, ModStateSeparator}, {L"C", 0, 0}}));
  EXPECT_EQ(record->GetWSModCount(), 2);
  // The separator has index -1, uses up no number and is not counted: four entries, three
  // modifiers.
  EXPECT_EQ(record->GetOSModCount(), 3);
  EXPECT_EQ(record->GetOverrideFlags(), 0u);
}

TEST_F(ModifierMonitoringTest, AModifierAddedInTheMiddleMovesTheRecordsAboveIt) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) {
    Add(node, Named(new BendModifier, L"FileBottom"));
    Add(node, Named(new TaperModifier, L"FileTop"));
  });
  RefNode* record = KeepRecord(crate);
  // The second number is the modifier's place from the bottom, starting at 1.
  ASSERT_EQ(ModsNumbers(record, L"FileTop"), (std::vector<int>{2, 2}));
  ASSERT_EQ(ModsNumbers(record, L"FileBottom"), (std::vector<int>{2, 1}));

  // Position 1 counts from the top, so Local lands between the two file modifiers. FileTop moves
  // from place 2 to 3 and FileBottom keeps place 1.
  Add(crate, Named(new BendModifier, L"Local"), 1);
  EXPECT_EQ(ModsNumbers(record, L"FileTop"), (std::vector<int>{2, 3}));
  EXPECT_EQ(ModsNumbers(record, L"FileBottom"), (std::vector<int>{2, 1}));
  // A local entry carries index 0 rather than its place in the stack, so its index must not be
  // read as a position.
  EXPECT_EQ(View(record->GetOSRefMods())[1], (EntryView{L"Local", 0, ModStateLocal}));
  // A rename takes the modifier's records along.
  Level(crate)->GetModifier(0)->SetName(L"Renamed");
  EXPECT_EQ(ModsNumbers(record, L"Renamed"), (std::vector<int>{2, 3}));
  Level(crate)->GetModifier(0)->SetName(L"FileTop");
  EXPECT_EQ(ModsNumbers(record, L"FileTop"), (std::vector<int>{2, 3}));
  // The state a modifier has in the records, as the skin handler asks it.
  EXPECT_EQ(record->GetModifierState(Level(crate)->GetModifier(1)), ModStateLocal);
  EXPECT_EQ(record->GetModifierState(Level(crate)->GetModifier(0)), ModStateSource);
  auto* stranger = new BendModifier;
  EXPECT_EQ(record->GetModifierState(stranger), 0) << "no entry holds it";
  stranger->MaybeAutoDelete();
  Add(crate, Named(new TestWSModifier, L"Wind"));
  EXPECT_EQ(record->GetModifierState(crate->GetWSMDerivedObject()->GetModifier(0)), ModStateLocal);

  // Deleting a locally added modifier leaves no deletion record and moves
  // the records back.
  ASSERT_TRUE(GetCOREInterface()->DeleteModifier(*crate, *Level(crate)->GetModifier(1)));
  EXPECT_EQ(record->GetDeletedMods().Count(), 0);
  EXPECT_EQ(ModsNumbers(record, L"FileTop"), (std::vector<int>{2, 2}));
  EXPECT_EQ(RecordText(record), L"Wind/FileTop,FileBottom");
}

TEST_F(ModifierMonitoringTest, AnUnloadKeepsTheModifiersAddedLocallyAndLetsTheFilesGo) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) { Add(node, Named(new BendModifier, L"File")); });
  RefNode* record = KeepRecord(crate);
  Add(crate, Named(new TaperModifier, L"Local"));
  Add(crate, Named(new TestWSModifier, L"Wind"));
  ASSERT_EQ(StackText(crate), L"Wind/Local,File");
  auto* stranger = new BendModifier;
  struct Case {
    const char* what;
    ReferenceTarget* target;
    BOOL real;
  };
  const Case cases[] = {
      {"the file's modifier", Level(crate)->GetModifier(1), FALSE},
      {"a modifier added locally", Level(crate)->GetModifier(0), TRUE},
      {"a world-space modifier added locally", crate->GetWSMDerivedObject()->GetModifier(0), TRUE},
      {"a modifier no entry holds", stranger, TRUE},
      {"the record's own node", crate, FALSE},
  };
  // The answers depend on the operation state: the same file modifier that is no real dependency
  // here counts as one again once the state is Idle.
  SetOperationState(Unloading);
  for (const Case& c : cases) EXPECT_EQ(record->IsRealDependency(c.target), c.real) << c.what;
  SetOperationState(Idle);
  EXPECT_TRUE(record->IsRealDependency(Level(crate)->GetModifier(1))) << "outside an unload every target is real";
  stranger->MaybeAutoDelete();
}

TEST_F(ModifierMonitoringTest, ANewLevelBelowWithModifiersSwitchesToTheWholeStack) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) { Add(node, Named(new BendModifier, L"File")); });
  RefNode* record = KeepRecord(crate);
  IDerivedObject* level = Level(crate);

  // An empty level below only gets its separator.
  IDerivedObject* empty = CreateDerivedObject(level->GetObjRef());
  // Puts the empty level between the existing one and the box, so the bar in the text below has
  // nothing after it.
  level->ReferenceObject(empty);
  Tell(crate, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  EXPECT_EQ(RecordText(record), L"/File|");
  EXPECT_NE(record->TestOverrideFlag(ModsModified), 0);
  EXPECT_EQ(record->TestOverrideFlag(ModsFullStack), 0);

  // One with a modifier of its own is more than the entries can follow.
  IDerivedObject* lower = CreateDerivedObject(empty->GetObjRef());
  lower->AddModifier(Named(new BendModifier, L"Below"));
  empty->ReferenceObject(lower);
  Tell(crate, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  EXPECT_NE(record->TestOverrideFlag(ModsFullStack), 0);
  // The entries collapse into a single one that points to the top level itself instead of a
  // modifier.
  ASSERT_EQ(record->GetOSRefMods().Count(), 1);
  EXPECT_EQ(record->GetOSRefMods()[0]->state, ModStateFullStack);
  EXPECT_EQ(record->GetOSRefMods()[0]->mod, crate->GetObjectRef());
  // The count still covers the real modifiers, File and Below, although the list holds one entry.
  EXPECT_EQ(record->GetOSModCount(), 2);
}

TEST_F(ModifierMonitoringTest, TwoWorldSpaceModifiersGoneAtOnceLeaveTheRestAsLocal) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) {
    Add(node, Named(new TestWSModifier, L"W1"));
    Add(node, Named(new TestWSModifier, L"W2"));
    Add(node, Named(new TestWSModifier, L"W3"));
  });
  RefNode* record = KeepRecord(crate);
  IDerivedObject* ws = crate->GetWSMDerivedObject();
  ASSERT_EQ(RecordText(record), L"W3,W2,W1/");
  // Two modifiers go in one change of the stack.
  DisableRefMsgs();
  // Both calls use index 0 because the stack closes up after the first: W3 goes, then W2.
  ws->DeleteModifier(0);
  ws->DeleteModifier(0);
  EnableRefMsgs();
  // The record hears of both removals through this one message, so it has to compare its entries
  // with the stack.
  Tell(crate, REFMSG_MODIFIER_ADDED);
  EXPECT_EQ(RecordText(record), L"W1/");
  for (RefModifier* entry : record->GetWSRefMods()) EXPECT_EQ(entry->state, ModStateLocal);
  // W1 is among the three although it is still in the stack: its file entry was given up and it
  // was listed again as local.
  ASSERT_EQ(record->GetDeletedMods().Count(), 3) << "each file modifier that left the list";
  EXPECT_EQ(record->GetWSModCount(), 1);
}

TEST_F(ModifierMonitoringTest, AClonedRecordCarriesItsOwnCopiesOfTheModifierChanges) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) {
    Add(node, Named(new TestWSModifier, L"W1"));
    Add(node, Named(new TestWSModifier, L"W2"));
  });
  RefNode* record = KeepRecord(crate);
  // A second record without changes covers cloning when there are no change records to copy.
  RefNode* untouched = KeepRecord(GetCOREInterface()->CreateObjectNode(new BoxObject));
  DisableRefMsgs();
  crate->GetWSMDerivedObject()->DeleteModifier(0);
  EnableRefMsgs();
  Tell(crate, REFMSG_MODIFIER_ADDED);
  ASSERT_EQ(record->GetDeletedMods().Count(), 1);

  auto* holder = new RefHolder(2);
  GetCOREInterface()->CreateObjectNode(holder);
  {
    DefaultRemapDir remap;
    holder->ReplaceReference(0, remap.CloneRef(record));
    holder->ReplaceReference(1, remap.CloneRef(untouched));
  }
  auto* copy = dynamic_cast<RefNode*>(holder->GetReference(0));
  auto* untouchedCopy = dynamic_cast<RefNode*>(holder->GetReference(1));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(untouchedCopy, nullptr);
  ASSERT_EQ(copy->GetDeletedMods().Count(), 1);
  // Different pointers with equal names show a deep copy.
  EXPECT_NE(copy->GetDeletedMods()[0], record->GetDeletedMods()[0]) << "the copy owns its own change records";
  EXPECT_EQ(copy->GetDeletedMods()[0]->name, record->GetDeletedMods()[0]->name);
  EXPECT_EQ(untouchedCopy->GetDeletedMods().Count(), 0);
  EXPECT_EQ(untouchedCopy->GetRenamedMods().Count(), 0);
  EXPECT_EQ(untouchedCopy->GetToggledMods().Count(), 0);
}

TEST_F(ModifierMonitoringTest, AdvancedResetOfModifiersResetsTheRecordsThatShareTheStack) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) {
    Add(node, Named(new BendModifier, L"Shared"));
    // Twin is created over the same object reference, so both nodes share one stack, and a change
    // made through either reaches both records.
    GetCOREInterface()->CreateObjectNode(node->GetObjectRef())->SetName(L"Twin");
  });
  RefNode* crateRecord = KeepRecord(crate);
  RefNode* twinRecord = KeepRecord(Node(L"Twin"));
  Level(crate)->GetModifier(0)->DisableMod();
  ASSERT_EQ(twinRecord->GetToggledMods().Count(), 1);

  NextOperationStamp();
  // Only the crate's record is reset; the twin's toggle record has to vanish without a call of its
  // own.
  crateRecord->Reset(RefNode::kResetSelectedNode | RefNode::kResetModifiers);
  EXPECT_EQ(crateRecord->GetToggledMods().Count(), 0);
  EXPECT_EQ(twinRecord->GetToggledMods().Count(), 0) << "the other node of the reference shares the change";
  // The mark sits on the shared level, not on a node or record, so it can be found from either
  // node.
  EXPECT_TRUE(IsMarkedModsReset(Level(crate)));
}

} // namespace
