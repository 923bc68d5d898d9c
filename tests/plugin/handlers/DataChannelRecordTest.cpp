// The data channel record: its operator list decides whether the local
// modifier replaces the fresh one after a reload. Made outside a load it is
// Modified at once; otherwise a list that differs at the unload marks it. A
// record read back from a scene file keeps the list it finds once the file
// is loaded, so an unedited modifier is never taken for an edited one.
#include "plugin/noderef/ModifierRecordsFixture.h"
#include "plugin/handlers/RecordScene.h"
#include "plugin/support/RecordChunks.h"

#include "handlers/objects/RefAnimDataChannel.h"
#include "objects/DataChannelModifier.h"

namespace {

// Checks how a data channel record compares the operator list it captured with the one on the
// modifier, and which modifier a reload leaves on the node. WriteChannelFile gives a merged Crate
// and its node record, made under Loading so that the list is captured without a mark. Tests then
// change the modifier and either call Collect directly or run a whole reload with ReloadFrom.
// ChannelOf and OperatorNames read back the modifier in place and its operators.
DataChannelModifier* ChannelOf(INode* node) {
  auto* stack = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
  return stack ? dynamic_cast<DataChannelModifier*>(stack->GetModifier(0)) : nullptr;
}

// Reads the names from the table and not from the operators, so an operator marked deleted but
// still in the table shows up as "Deleted".
std::vector<std::wstring> OperatorNames(DataChannelModifier* mod) {
  std::vector<std::wstring> names;
  IParamBlock2* pb = mod->GetParamBlock(0);
  for (int i = 0; i < pb->Count(DataChannelModifier::kOperators); ++i)
    names.push_back(pb->GetLocalName(DataChannelModifier::kOperators, i).str());
  return names;
}

class DataChannelRecord : public ModifierRecordsFixture {
protected:
  // "Crate" with a data channel modifier of the given operators, saved as
  // source.kvs, and its node record made as a load makes it.
  RefNode* WriteChannelFile(std::initializer_list<const MCHAR*> operators, INode*& crate) {
    crate = WriteStackFile("source.kvs", [&](INode* node) {
      auto* mod = new DataChannelModifier;
      for (const MCHAR* name : operators) mod->AddOperator(new DataChannelOperator(name));
      Add(node, mod);
    });
    // Needed because a record made in Idle is Modified from the start, which would hide what the
    // tests look for.
    OperationStateScope loading(Loading);
    return KeepRecord(crate);
  }
};

TEST_F(DataChannelRecord, ARecordMadeOutsideALoadIsModifiedWithoutUndo) {
  struct Row {
    OperationState state;
    bool modified;
  };
  for (const Row& row : {Row{Idle, true}, Row{Loading, false}, Row{AdvancedReset, false}}) {
    auto* mod = new DataChannelModifier;
    auto* record = new RefAnimDataChannel;
    // The hold is open while the record is bound, so an undo entry for the mark would be caught
    // here. Undo then leaves the flag as it was, which shows that there is none.
    theHold.Begin();
    {
      OperationStateScope state(row.state);
      record->SetAnim(mod);
    }
    theHold.Accept(L"Bind");
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified) << "state " << row.state;
    theHold.Undo();
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified) << "no undo record for the mark";
    // Nothing refers to this record, so it has to be let go by hand.
    record->MaybeAutoDelete();
    theHold.ClearUndoBuffer();
  }
}

TEST_F(DataChannelRecord, ADeletedEntryCountsAsEmptyWhateverItHolds) {
  INode* crate = nullptr;
  RefNode* owner = WriteChannelFile({L"A", L"B", L"C", L"D"}, crate);
  DataChannelModifier* mod = ChannelOf(crate);
  auto* record = dynamic_cast<RefAnimDataChannel*>(RecordOf(owner, mod));
  ASSERT_NE(record, nullptr);
  ASSERT_FALSE(record->TestFlag(RefAnim::Modified));
  ASSERT_EQ(record->GetOperators().size(), 4u);

  // Index 3 counts from zero, so this is the fourth operator, D.
  auto* third = dynamic_cast<DataChannelOperator*>(mod->GetParamBlock(0)->GetReferenceTarget(DataChannelModifier::kOperators, 0, 3));
  ASSERT_NE(third, nullptr);
  third->MarkDeleted();
  EXPECT_EQ(OperatorNames(mod), (std::vector<std::wstring>{L"A", L"B", L"C", L"Deleted"}));
  theHold.Begin();
  // Both lists have four entries, so the length tells nothing. The last one was non-zero when
  // captured and now counts as 0, and that difference sets the mark.
  record->Collect(crate);
  theHold.Accept(L"Collect");
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified)) << "an entry that became empty is an edit";
  theHold.Undo();
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));

  {
    OperationStateScope loading(Loading);
    // Captures the list again; under Loading this does not mark the record.
    record->SetAnim(mod);
  }
  EXPECT_EQ(record->GetOperators()[3], 0u) << "still held by the table, counted empty";
  EXPECT_NE(record->GetOperators()[2], 0u);
}

TEST_F(DataChannelRecord, AnAddedOperatorPutsTheLocalModifierInPlaceAfterEachReload) {
  INode* crate = nullptr;
  RefNode* owner = WriteChannelFile({L"Scale"}, crate);
  DataChannelModifier* local = ChannelOf(crate);
  auto* record = dynamic_cast<RefAnimDataChannel*>(RecordOf(owner, local));
  ASSERT_NE(record, nullptr);
  // Added after the record captured one operator. The unload then finds two, which makes the
  // modifier an edited one.
  local->AddOperator(new DataChannelOperator(L"Clamp"));

  // The second round shows that the mark survives a reload and that the same local modifier is
  // carried over again.
  for (int reload = 0; reload < 2; ++reload) {
    SCOPED_TRACE(reload);
    INode* fresh = ReloadFrom(owner, PathOf("source.kvs"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
    EXPECT_EQ(ChannelOf(fresh), local);
    EXPECT_EQ(OperatorNames(ChannelOf(fresh)), (std::vector<std::wstring>{L"Scale", L"Clamp"}));
    // One entry: the local modifier took the place of the fresh one and was not stacked on top of
    // it.
    EXPECT_EQ(StackText(fresh), L"/Data Channel");
  }
}

TEST_F(DataChannelRecord, AnUneditedModifierLeavesTheFreshOneInPlace) {
  INode* crate = nullptr;
  RefNode* owner = WriteChannelFile({L"Scale"}, crate);
  DataChannelModifier* local = ChannelOf(crate);
  auto* record = dynamic_cast<RefAnimDataChannel*>(RecordOf(owner, local));
  ASSERT_NE(record, nullptr);
  INode* fresh = ReloadFrom(owner, PathOf("source.kvs"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  // The local modifier is dropped, so changes to the source can come through.
  EXPECT_NE(ChannelOf(fresh), local);
  EXPECT_EQ(OperatorNames(ChannelOf(fresh)), (std::vector<std::wstring>{L"Scale"}));
}

TEST_F(DataChannelRecord, ARecordReadFromAFileKeepsTheListOnceTheFileIsLoaded) {
  INode* crate = nullptr;
  RefNode* owner = WriteChannelFile({L"Scale", L"Clamp"}, crate);
  DataChannelModifier* mod = ChannelOf(crate);
  auto* saved = dynamic_cast<RefAnimDataChannel*>(RecordOf(owner, mod));
  ASSERT_NE(saved, nullptr);

  // The reader's order: Load, then the references, then the callbacks.
  const std::vector<BYTE> bytes = SavedChunks(*saved);
  std::vector<std::function<void()>> postLoad;
  const std::wstring name = L"memory";
  auto* loaded = new RefAnimDataChannel;
  // Procedures registered during Load gather in postLoad and do not run until the test calls them.
  SceneLoad load(std::span<const BYTE>(bytes.data(), bytes.size()), 0, name, postLoad);
  ASSERT_EQ(loaded->Load(&load), IO_OK);
  loaded->ReplaceReference(0, mod);
  // The modifier is bound, but its list is not captured yet; that waits for the procedures below.
  EXPECT_TRUE(loaded->GetOperators().empty());
  for (auto& proc : postLoad) proc();
  EXPECT_EQ(loaded->GetOperators(), saved->GetOperators());

  // Compares two operators with the two captured. Had the list stayed empty, this would be 0
  // against 2 and the modifier would pass for edited.
  loaded->Collect(crate);
  EXPECT_FALSE(loaded->TestFlag(RefAnim::Modified)) << "the unedited list is no edit";
  loaded->MaybeAutoDelete();
}

} // namespace
