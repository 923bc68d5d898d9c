// Undo and redo of what the modifier records learn from stack edits, and the
// records in a saved scene: the lists and their references come back
// together, so that the next reload still re-applies what was left.
#include "ModifierRecordsFixture.h"

#include "records/RefHolder.h"

namespace {

// Add puts a modifier on top unless told otherwise, so the bottom one goes on first and the stack
// reads "FileTop,FileBottom", with GetModifier(0) being FileTop.
void FileStack(INode* node) {
  Add(node, Named(new BendModifier, L"FileBottom"));
  Add(node, Named(new TaperModifier, L"FileTop"));
}

// The cast gives null once the node's object is no derived object. Callers use the result
// unchecked, so the node must still carry at least one modifier.
IDerivedObject* Level(INode* node) { return dynamic_cast<IDerivedObject*>(node->GetObjectRef()); }

// Every entry's modifier knows the record as a dependent: the references
// came back with the lists.
void ExpectLinked(RefNode* record) {
  for (const RefModifierList* list : {&record->GetWSRefMods(), &record->GetOSRefMods()})
    for (RefModifier* entry : *list) {
      // Null entries and entries without a modifier have nothing to link and are passed over. An
      // empty list therefore passes too, which is why the tests also compare RecordText.
      if (!entry || !entry->mod) continue;
      const std::vector<ReferenceMaker*> deps = entry->mod->Dependents();
      EXPECT_NE(std::find(deps.begin(), deps.end(), record), deps.end()) << WStr(entry->name.data()).ToUTF8();
    }
}

using ModifierRecordsUndoTest = ModifierRecordsFixture;

// Both additions share one hold, so a single Undo must take back both and a single Redo must
// return both, in the node's stack and in the record alike.
TEST_F(ModifierRecordsUndoTest, UndoAndRedoOfAnAdditionTakeTheEntryBackAndForth) {
  INode* crate = WriteStackFile("source.kvs", FileStack);
  RefNode* record = KeepRecord(crate);

  theHold.Begin();
  // The last argument is the number of modifiers left above the new one: LocalA goes under
  // FileTop, then LocalB over everything, giving LocalB, FileTop, LocalA, FileBottom.
  Add(crate, Named(new BendModifier, L"LocalA"), 1);
  Add(crate, Named(new BendModifier, L"LocalB"), 0);
  theHold.Accept(L"Add modifiers");
  ASSERT_EQ(RecordText(record), L"/LocalB,FileTop,LocalA,FileBottom");
  ASSERT_EQ(record->GetOSModCount(), 4);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(StackText(crate), L"/FileTop,FileBottom");
  EXPECT_EQ(RecordText(record), L"/FileTop,FileBottom") << "one snapshot for the hold: the lists before it";
  EXPECT_EQ(record->GetOSModCount(), 2);
  ExpectLinked(record);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(StackText(crate), L"/LocalB,FileTop,LocalA,FileBottom");
  EXPECT_EQ(RecordText(record), L"/LocalB,FileTop,LocalA,FileBottom");
  EXPECT_EQ(record->GetOSModCount(), 4);
  ExpectLinked(record);

  // The source file was saved before the edits and holds just the two file modifiers, so LocalA
  // and LocalB can reach the fresh copy only through the entries that Redo brought back.
  INode* fresh = ReloadFrom(record, PathOf("source.kvs"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(StackText(fresh), L"/LocalB,FileTop,LocalA,FileBottom");
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

// If the cancelled hold still counted as the one already snapshotted, the second hold would keep
// no lists of its own, and its Undo would leave "Kept" in the record.
TEST_F(ModifierRecordsUndoTest, ACancelledHoldLeavesTheNextHoldItsOwnSnapshot) {
  INode* crate = WriteStackFile("source.kvs", FileStack);
  RefNode* record = KeepRecord(crate);
  theHold.Begin();
  Add(crate, Named(new BendModifier, L"Dropped"));
  theHold.Cancel();
  EXPECT_EQ(StackText(crate), L"/FileTop,FileBottom");
  EXPECT_EQ(RecordText(record), L"/FileTop,FileBottom");

  theHold.Begin();
  Add(crate, Named(new BendModifier, L"Kept"));
  theHold.Accept(L"Add modifier");
  ASSERT_EQ(RecordText(record), L"/Kept,FileTop,FileBottom");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(RecordText(record), L"/FileTop,FileBottom");
  ExpectLinked(record);
}

TEST_F(ModifierRecordsUndoTest, UndoAndRedoOfADeletionTakeTheRecordBackAndForth) {
  INode* crate = WriteStackFile("source.kvs", FileStack);
  RefNode* record = KeepRecord(crate);
  // Both pointers are taken before the deletion, because positions shift with it. They later show
  // that the entries hold these very modifiers and not others of the same name.
  Modifier* fileTop = Level(crate)->GetModifier(0);
  Modifier* fileBottom = Level(crate)->GetModifier(1);

  theHold.Begin();
  ASSERT_TRUE(GetCOREInterface()->DeleteModifier(*crate, *fileBottom));
  theHold.Accept(L"Delete modifier");
  ASSERT_EQ(record->GetDeletedMods().Count(), 1);
  EXPECT_EQ(record->GetDeletedMods()[0]->name, MSTR(L"FileBottom"));
  // The recorded index is not the top-down position that GetModifier takes: FileBottom was
  // modifier 1 there and is recorded as 0.
  EXPECT_EQ(record->GetDeletedMods()[0]->index, 0);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record->GetDeletedMods().Count(), 0);
  EXPECT_EQ(RecordText(record), L"/FileTop,FileBottom");
  ExpectLinked(record);
  EXPECT_EQ(record->GetOSRefMods()[1]->mod, fileBottom);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record->GetDeletedMods().Count(), 1);
  EXPECT_EQ(RecordText(record), L"/FileTop");
  EXPECT_EQ(record->GetOSRefMods()[0]->mod, fileTop);
  ExpectLinked(record);

  // The source file still contains FileBottom, so its absence from the fresh copy comes from the
  // deletion record that Redo restored.
  INode* fresh = ReloadFrom(record, PathOf("source.kvs"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(StackText(fresh), L"/FileTop");
}

TEST_F(ModifierRecordsUndoTest, RenamesAndSwitchesAreNotTakenBackWithTheLists) {
  INode* crate = WriteStackFile("source.kvs", FileStack);
  RefNode* record = KeepRecord(crate);
  Modifier* fileTop = Level(crate)->GetModifier(0);

  theHold.Begin();
  fileTop->DisableMod();
  fileTop->SetName(L"Renamed");
  Add(crate, Named(new BendModifier, L"Local"));
  theHold.Accept(L"Edit");
  ASSERT_EQ(record->GetToggledMods().Count(), 1);
  // The word holds the switches still on: DisableMod clears the main one, and the views and
  // renders bits remain.
  EXPECT_EQ(record->GetToggledMods()[0]->toggles, kModToggleInViews | kModToggleInRenders);
  ASSERT_EQ(record->GetRenamedMods().Count(), 1);

  ASSERT_TRUE(theHold.Undo());
  // RecordText reads the live modifier, so this also shows that its own name and switch were
  // undone, while the two lists checked next keep their records.
  EXPECT_EQ(RecordText(record), L"/FileTop,FileBottom");
  EXPECT_EQ(record->GetToggledMods().Count(), 1) << "the switch record stays, as the user changed it once";
  EXPECT_EQ(record->GetRenamedMods().Count(), 1);
}

TEST_F(ModifierRecordsUndoTest, ASavedSceneKeepsOnlyTheLocalEntriesOfAReferenceThatDoesNotPersist) {
  INode* crate = WriteStackFile("source.kvs", FileStack);
  RefNode* record = KeepRecord(crate);
  Add(crate, Named(new BendModifier, L"Local"));
  // Local is at 0 here, so position 1 is FileTop. Once that is deleted FileBottom moves up to 1,
  // and the same index in the next two lines means FileBottom.
  ASSERT_TRUE(GetCOREInterface()->DeleteModifier(*crate, *Level(crate)->GetModifier(1)));
  Level(crate)->GetModifier(1)->SetName(L"Renamed");
  Level(crate)->GetModifier(1)->DisableModInRender();
  ASSERT_EQ(RecordText(record), L"/Local,Renamed");

  // The scene save: the records collect (which keeps the local entry's
  // placement), the file is written, the records come back.
  const std::wstring scene = PathOf("scene.kvs");
  SetOperationState(PreSave);
  record->Collect();
  GetCOREInterface()->SaveToFile(scene.c_str());
  record->RestoreAfterSave();
  SetOperationState(Idle);
  // From here on crate and record must not be used: the checks go through what the scene file
  // loads.
  GetCOREInterface()->ResetScene();
  GetCOREInterface()->LoadFromFile(scene.c_str());

  RefNode* loaded = nullptr;
  GetCOREInterface()->EnumerateNodes([&](INode* n) {
    // The record is reached through the holder that is the node's object, as its reference 0.
    // Other nodes fail the cast and are skipped.
    if (auto* holder = dynamic_cast<RefHolder*>(n->GetObjectRef()))
      loaded = dynamic_cast<RefNode*>(holder->GetReference(0));
    return true;
  });
  ASSERT_NE(loaded, nullptr);
  const RefModifierList& os = loaded->GetOSRefMods();
  ASSERT_EQ(os.Count(), 2) << "the file's entry keeps its place";
  ASSERT_NE(os[0], nullptr);
  EXPECT_EQ(os[0]->state, ModStateLocal);
  EXPECT_EQ(os[0]->name, MSTR(L"Local"));
  ASSERT_NE(os[0]->modContext, nullptr) << "the local entry's placement is kept";
  // The null entry stands for FileBottom. It carries no name or state, but keeps Local's position
  // above the file's modifier.
  EXPECT_EQ(os[1], nullptr);
  ASSERT_EQ(loaded->GetDeletedMods().Count(), 1);
  EXPECT_EQ(loaded->GetDeletedMods()[0]->name, MSTR(L"FileTop"));
  ASSERT_EQ(loaded->GetRenamedMods().Count(), 1);
  EXPECT_EQ(loaded->GetRenamedMods()[0]->newName, MSTR(L"Renamed"));
  ASSERT_EQ(loaded->GetToggledMods().Count(), 1);
  EXPECT_EQ(loaded->GetToggledMods()[0]->toggles, kModToggleEnabled | kModToggleInViews);
  INode* node = loaded->GetNode();
  ASSERT_NE(node, nullptr);
  // Renamed shows no "-" although it is off in renders, since StackText looks at the main switch
  // alone.
  EXPECT_EQ(StackText(node), L"/Local,Renamed");
}

} // namespace
