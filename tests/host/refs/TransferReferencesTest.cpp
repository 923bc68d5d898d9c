// TransferReferences: dependents move to the new target slot by slot, refused
// slots stay, and the old target goes when nothing real holds it.
#include "RefTestObjects.h"

#include <set>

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

// A move runs handlers: one that stores from in another slot of the maker
// being moved makes that slot move too, and from is let go of only once no
// slot holds it.
TEST_F(RefsTest, TransferFollowsASlotAHandlerFilledMidway) {
  TestObj* from = Make();
  TestObj* to = Make();
  TestObj* m = Make(2);
  m->ReplaceReference(0, from);
  to->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message == REFMSG_REF_ADDED && m->refs[1] != from) m->ReplaceReference(1, from);
  };
  to->TransferReferences(from);
  EXPECT_EQ(m->refs, (std::vector<RefTargetHandle>{to, to}));
  EXPECT_TRUE(from->Dependents().empty());
  EXPECT_EQ(to->Dependents(), (std::vector<ReferenceMaker*>{m}));
}

// Long lists on both sides: the target keeps the room of dependents it had
// before, the moved ones join after those it kept, in order, and undo and
// redo put every one back where it was.
TEST_F(RefsTest, TransferOfManyDependentsKeepsOrderThroughUndoAndDeletion) {
  TestObj* from = Make();
  TestObj* to = Make();
  std::vector<TestObj*> before;
  for (int i = 0; i < 100; ++i) {
    before.push_back(Make(1));
    before.back()->ReplaceReference(0, to);
  }
  for (int i = 10; i < 100; ++i) before[static_cast<std::size_t>(i)]->DeleteReference(0);
  std::vector<ReferenceMaker*> kept(before.begin(), before.begin() + 10);
  std::vector<ReferenceMaker*> moved;
  for (int i = 0; i < 50; ++i) {
    moved.push_back(Make(1));
    moved.back()->ReplaceReference(0, from);
  }
  std::vector<ReferenceMaker*> all = kept;
  all.insert(all.end(), moved.begin(), moved.end());
  // The hold's records reference both targets while they live: only the
  // test's own makers are compared.
  const std::set<ReferenceMaker*> ours(all.begin(), all.end());
  auto makers = [&](TestObj* target) {
    std::vector<ReferenceMaker*> found;
    for (ReferenceMaker* maker : target->Dependents())
      if (ours.count(maker)) found.push_back(maker);
    return found;
  };

  theHold.Begin();
  to->TransferReferences(from);
  theHold.Accept(L"Transfer");
  EXPECT_EQ(makers(to), all);
  EXPECT_TRUE(makers(from).empty());

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(makers(to), kept);
  EXPECT_EQ(makers(from), moved);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(makers(to), all);
  theHold.ClearUndoBuffer();

  // Deleted, a moved maker leaves the list the transfer filled.
  static_cast<TestObj*>(moved[20])->DeleteThis();
  all.erase(all.begin() + 30);
  EXPECT_EQ(to->Dependents(), all);
  for (ReferenceMaker* maker : all) EXPECT_EQ(static_cast<TestObj*>(maker)->refs[0], to);
}

} // namespace
