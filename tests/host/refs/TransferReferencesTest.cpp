// TransferReferences: dependents move to the new target slot by slot, refused
// slots stay, and the old target goes when nothing real holds it.
#include "RefTestObjects.h"

namespace {

TEST_F(RefsTest, TransferMovesAllowedSlotsAndKeepsRefusedOnes) {
  TestObj* from = Make();
  TestObj* to = Make();
  TestObj* m1 = Make(2);
  TestObj* m2 = Make(1);
  const AnimHandle hf = H(from);
  m1->ReplaceReference(0, from);
  m1->ReplaceReference(1, from);
  m1->noTransfer.insert(1);
  m2->ReplaceReference(0, from);

  to->TransferReferences(from, TRUE);
  EXPECT_EQ(m1->refs, (std::vector<RefTargetHandle>{to, from}));
  EXPECT_EQ(m2->refs[0], to);
  EXPECT_TRUE(Alive(from, hf)) << "m1's refused slot still holds it";
  EXPECT_EQ(to->Dependents(), (std::vector<ReferenceMaker*>{m1, m2}));

  m1->noTransfer.clear();
  to->TransferReferences(from, TRUE);
  EXPECT_FALSE(Alive(from, hf));
}

TEST_F(RefsTest, TransferLeavesTheNewTargetsOwnReferenceAlone) {
  TestObj* from = Make();
  TestObj* to = Make(1);
  TestObj* m = Make(1);
  to->ReplaceReference(0, from);
  m->ReplaceReference(0, from);
  to->TransferReferences(from);
  EXPECT_EQ(to->refs[0], from) << "to must not reference itself";
  EXPECT_EQ(m->refs[0], to);
}

TEST_F(RefsTest, LockedTransferThenAutoDeleteAndUndo) {
  TestObj* from = Make();
  TestObj* to = Make();
  TestObj* m = Make(1);
  const AnimHandle hf = H(from);
  m->ReplaceReference(0, from);

  theHold.Begin();
  from->SetAFlag(A_LOCK_TARGET);
  to->TransferReferences(from);
  from->ClearAFlag(A_LOCK_TARGET);
  EXPECT_FALSE(from->MaybeAutoDelete()) << "the undo record still holds it";
  theHold.Accept(L"Transfer");
  EXPECT_EQ(m->refs[0], to);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(m->refs[0], from);
  ASSERT_TRUE(theHold.Redo());
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(from, hf));
  EXPECT_EQ(m->refs[0], to);
}

} // namespace
