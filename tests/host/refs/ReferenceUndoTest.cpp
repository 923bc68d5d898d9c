// Undo of reference changes: undo and redo put slots and dependents back
// exactly, and the undo buffer keeps replaced targets alive until it drops
// them.
#include "RefTestObjects.h"

namespace {

// The tests change reference slots inside a Begin and Accept or Cancel pair, or beside one, then
// step through undo and redo and compare slots, dependents and lifetimes. An AnimHandle is taken
// while a target is alive, so that Alive can still be asked once the pointer may be stale. Where a
// test calls ClearUndoBuffer, it comes last, since it ends the buffer's own hold on targets and
// shows who else held them.
TEST_F(RefsTest, UndoAndRedoOfReplaceReferenceRestoreExactly) {
  TestObj* oldT = Make();
  TestObj* newT = Make();
  TestObj* first = Make(1);
  TestObj* m = Make(2);
  TestObj* last = Make(1);
  const AnimHandle ho = H(oldT), hn = H(newT);
  // These run outside a hold, so they add no undo entry. Their order sets oldT's dependents to
  // first, m, last, with m in the middle so that an undo which merely appended it would be caught.
  first->ReplaceReference(0, oldT);
  m->ReplaceReference(0, oldT);
  last->ReplaceReference(0, oldT);
  m->ReplaceReference(1, newT);

  theHold.Begin();
  m->ReplaceReference(0, newT);
  m->ReplaceReference(1, nullptr);
  theHold.Accept(L"Retarget");
  EXPECT_EQ(m->refs, (std::vector<RefTargetHandle>{newT, nullptr}));
  EXPECT_EQ(theHold.UndoName(), MSTR(L"Retarget"));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(m->refs, (std::vector<RefTargetHandle>{oldT, newT}));
  auto deps = oldT->Dependents();
  // A list shorter than three would be padded with nulls here and fail the comparison.
  deps.resize(3); // past them sit the undo buffer's own keepers
  EXPECT_EQ(deps, (std::vector<ReferenceMaker*>{first, m, last})) << "m is back where it was";

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(m->refs, (std::vector<RefTargetHandle>{newT, nullptr}));
  ExpectLinksConsistent();

  theHold.ClearUndoBuffer();
  EXPECT_TRUE(Alive(oldT, ho)) << "first and last still hold it";
  EXPECT_TRUE(Alive(newT, hn));
  EXPECT_EQ(oldT->Dependents(), (std::vector<ReferenceMaker*>{first, last}));
}

TEST_F(RefsTest, ReplacedTargetLivesAsLongAsTheUndoBufferCanRestoreIt) {
  TestObj* oldT = Make();
  TestObj* m = Make(1);
  const AnimHandle ho = H(oldT);
  m->ReplaceReference(0, oldT);

  theHold.Begin();
  m->DeleteReference(0);
  theHold.Accept(L"Delete");
  EXPECT_TRUE(Alive(oldT, ho));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(m->refs[0], oldT);
  // The redo must come before the clear: after the undo m itself holds oldT, and clearing then
  // would not let it go.
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(m->refs[0], nullptr);
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(oldT, ho));
}

TEST_F(RefsTest, TargetAddedInAnUndoneEntryGoesWithTheBuffer) {
  TestObj* m = Make(1);
  TestObj* fresh = Make();
  const AnimHandle hf = H(fresh);
  theHold.Begin();
  m->ReplaceReference(0, fresh);
  theHold.Accept(L"Add");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(m->refs[0], nullptr);
  EXPECT_TRUE(Alive(fresh, hf)) << "redo still needs it";
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(m->refs[0], fresh);
  // This leaves the entry on the redo side with the slot empty, so the clear has to drop undone
  // entries too for fresh to go.
  ASSERT_TRUE(theHold.Undo());
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(fresh, hf));
}

TEST_F(RefsTest, CancelPutsReferencesBackWithoutAnEntry) {
  TestObj* a = Make();
  TestObj* b = Make();
  TestObj* m = Make(1);
  const AnimHandle hb = H(b);
  m->ReplaceReference(0, a);
  theHold.Begin();
  m->ReplaceReference(0, b);
  m->ReplaceReference(0, nullptr);
  // The slot went from a to b to null, and a cancel has to end at a, not at the b in between.
  theHold.Cancel();
  EXPECT_EQ(m->refs[0], a);
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_FALSE(Alive(b, hb)) << "the cancelled records were all that held b";
}

TEST_F(RefsTest, NothingIsRecordedWhileSuspendedOrReplaying) {
  TestObj* a = Make();
  TestObj* m = Make(1);
  theHold.Begin();
  theHold.Suspend();
  // The change itself stands. Only its record is left out, so Accept finds nothing to keep and
  // adds no entry.
  m->ReplaceReference(0, a);
  theHold.Resume();
  theHold.Accept(L"Nothing");
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_FALSE(theHold.Undo());
  EXPECT_EQ(m->refs[0], a);
}

TEST_F(RefsTest, UndoOfAMakerDeletedSinceDoesNothing) {
  TestObj* t = Make();
  TestObj* m = Make(1);
  const AnimHandle ht = H(t);
  theHold.Begin();
  m->ReplaceReference(0, t);
  theHold.Accept(L"Add");
  m->DeleteThis();
  EXPECT_TRUE(Alive(t, ht)) << "the record still keeps it for redo";
  // The entry still counts as undone and redone, although the maker whose slot it would change is
  // gone.
  EXPECT_TRUE(theHold.Undo());
  EXPECT_TRUE(theHold.Redo());
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(t, ht));
}

TEST_F(RefsTest, ExplicitlyDeletedTargetIsNotRestored) {
  TestObj* t = Make();
  TestObj* m = Make(1);
  m->ReplaceReference(0, t);
  theHold.Begin();
  m->DeleteReference(0);
  theHold.Accept(L"Drop");
  t->DeleteThis(); // the keeper's slot is emptied with the others
  ASSERT_TRUE(theHold.Undo());
  // The undo succeeds but leaves the slot null, not pointing at the deleted target.
  EXPECT_EQ(m->refs[0], nullptr);
}

} // namespace
