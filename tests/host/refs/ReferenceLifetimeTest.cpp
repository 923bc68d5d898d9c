// Reference lifetime: dependents, automatic deletion when the last real
// dependent goes, weak dependents, locks, and what deleting a maker or a target
// leaves behind.
#include "RefTestObjects.h"
#include "refs/ReachWalk.h"

#include <string>

namespace {

using Msgs = std::vector<RefMessage>;

TEST_F(RefsTest, DependentsKeepTheOrderTheyFirstReferencedIn) {
  TestObj* t = Make();
  TestObj* m1 = Make(2);
  TestObj* m2 = Make(1);
  m1->ReplaceReference(0, t);
  m2->ReplaceReference(0, t);
  m1->ReplaceReference(1, t); // a second slot does not add or move m1
  EXPECT_EQ(t->Dependents(), (std::vector<ReferenceMaker*>{m1, m2}));
  m1->DeleteReference(0);
  EXPECT_EQ(t->Dependents(), (std::vector<ReferenceMaker*>{m1, m2})) << "m1 still holds t in slot 1";
  m1->DeleteReference(1);
  m1->ReplaceReference(0, t);
  EXPECT_EQ(t->Dependents(), (std::vector<ReferenceMaker*>{m2, m1}));
}

// A reference that would close a cycle (the maker itself, or a target that
// already leads back to the maker) is refused and changes nothing, undo
// included; sharing without a cycle is fine.
TEST_F(RefsTest, AReferenceThatWouldCloseACycleIsRefused) {
  TestObj* a = Make(2);
  TestObj* b = Make(1);
  TestObj* c = Make(1);
  a->ReplaceReference(0, b);
  b->ReplaceReference(0, c);
  EXPECT_EQ(a->ReplaceReference(1, c), REF_SUCCEED) << "two ways to one target are no cycle";
  theHold.Begin();
  EXPECT_EQ(a->ReplaceReference(1, a), REF_FAIL);
  EXPECT_EQ(b->ReplaceReference(0, a), REF_FAIL);
  EXPECT_EQ(c->ReplaceReference(0, a), REF_FAIL);
  theHold.Accept(L"refused");
  EXPECT_EQ(theHold.UndoCount(), 0) << "a refused reference leaves nothing to undo";
  EXPECT_EQ(a->refs, (std::vector<RefTargetHandle>{b, c}));
  EXPECT_EQ(b->refs[0], c);
  EXPECT_EQ(c->refs[0], nullptr);
  EXPECT_EQ(a->Dependents().size(), 0u);
  EXPECT_TRUE(c->LeadsTo(c));
  EXPECT_TRUE(a->LeadsTo(c));
  EXPECT_FALSE(c->LeadsTo(a));
}

// The cycle check marks what its walk met on the objects themselves. A check
// started while another runs meets what the outer one marked as new and
// answers alone; the outer one still knows what it met and what it queued
// once the inner one ends; a walk after them takes none of their marks for
// its own.
TEST_F(RefsTest, ACycleCheckStartedInsideAnotherAnswersAloneAndLeavesTheOuterOneWhole) {
  TestObj* a = Make(1);
  TestObj* b = Make(1);
  TestObj* c = Make();
  TestObj* x = Make();
  TestObj* above = Make();
  a->ReplaceReference(0, b);
  b->ReplaceReference(0, c);
  {
    ReachWalk outer(x, above);
    outer.Push(b);
    {
      ReachWalk inner(b, above);
      inner.Push(c);
      inner.Push(b);
      EXPECT_EQ(inner.Next(), c) << "b, where the walk started, is met already";
      EXPECT_EQ(inner.Next(), nullptr);
    }
    EXPECT_TRUE(a->LeadsTo(c)) << "through b, which the outer walk met";
    EXPECT_FALSE(b->LeadsTo(a));
    outer.Push(x);
    outer.Push(c);
    EXPECT_EQ(outer.Next(), b);
    EXPECT_EQ(outer.Next(), c) << "met by the inner walks only";
    EXPECT_EQ(outer.Next(), nullptr);
  }
  ReachWalk after(a, above);
  for (TestObj* obj : {b, c, x}) after.Push(obj);
  for (TestObj* obj : {b, c, x}) EXPECT_EQ(after.Next(), obj);
}

// The marks outlive their walks, so once the stamps run out and are given
// out again, every old mark goes but those of a walk still running: a later
// walk with the first stamps again queues what an earlier one with the same
// stamps met, and the running walk still knows what it met.
TEST_F(RefsTest, ACycleCheckAfterTheStampsRanOutTakesNoOldMarkForItsOwn) {
  TestObj* a = Make(1);
  TestObj* b = Make(1);
  TestObj* c = Make(1);
  TestObj* x = Make();
  TestObj* above = Make();
  ReachWalk::RestartStamps();
  {
    ReachWalk first(x, above);
    first.Push(a);
    first.Push(b);
  }
  {
    ReachWalk running(c, above);
    ReachWalk::RestartStamps();
    {
      ReachWalk again(x, above);
      again.Push(a);
      again.Push(b);
      EXPECT_EQ(again.Next(), a);
      EXPECT_EQ(again.Next(), b);
      EXPECT_EQ(again.Next(), nullptr);
    }
    running.Push(c);
    EXPECT_EQ(running.Next(), nullptr) << "c, where the walk started, was met before the restart";
  }
  a->ReplaceReference(0, b);
  b->ReplaceReference(0, c);
  EXPECT_EQ(c->ReplaceReference(0, a), REF_FAIL);
  EXPECT_EQ(c->GetReference(0), nullptr);
}

// The cycle check walks down from the target and up from the maker in turn:
// the side that runs out first answers no, and a way between them is found
// wherever the two sides meet, however wide the other side is.
TEST_F(RefsTest, ACycleCheckAnswersFromWhicheverSideRunsOutFirst) {
  struct Case {
    const char* name;
    int below; // two-step chains below the target
    int above; // two-step chains above the maker
    bool way;  // the last chain below references the last one above
  };
  for (const Case& c : {Case{"wide below, no way", 40, 0, false}, Case{"wide below, a way", 40, 0, true},
                        Case{"wide above, no way", 0, 40, false}, Case{"wide above, a way", 0, 40, true},
                        Case{"wide on both sides, no way", 40, 40, false},
                        Case{"wide on both sides, a way at the far ends", 40, 40, true}}) {
    SCOPED_TRACE(c.name);
    TestObj* target = Make(c.below + 2);
    TestObj* maker = Make(1);
    TestObj* aside = Make(1);
    target->ReplaceReference(c.below + 1, aside);
    aside->ReplaceReference(0, Make());
    Make(1)->ReplaceReference(0, maker);
    TestObj* bottom = target;
    int bottomSlot = c.below;
    for (int i = 0; i < c.below; ++i) {
      TestObj* mid = Make(1);
      bottom = Make(1);
      bottomSlot = 0;
      target->ReplaceReference(i, mid);
      mid->ReplaceReference(0, bottom);
    }
    TestObj* top = maker;
    for (int i = 0; i < c.above; ++i) {
      TestObj* mid = Make(1);
      top = Make(1);
      mid->ReplaceReference(0, maker);
      top->ReplaceReference(0, mid);
    }
    if (c.way) {
      ASSERT_EQ(bottom->ReplaceReference(bottomSlot, top), REF_SUCCEED);
    }
    EXPECT_EQ(target->LeadsTo(maker), c.way);
    EXPECT_EQ(maker->ReplaceReference(0, target), c.way ? REF_FAIL : REF_SUCCEED);
  }
  ExpectLinksConsistent();
}

// Before it walks, the check looks at the target's own links: one that is
// the maker closes a cycle, links that reference nothing close none, however
// much stands above the maker.
TEST_F(RefsTest, ACycleCheckAnswersFromTheTargetsOwnLinks) {
  for (const bool way : {false, true}) {
    SCOPED_TRACE(way ? "a link is the maker" : "no link references anything");
    TestObj* maker = Make(1);
    for (int i = 0; i < 3; ++i) {
      TestObj* above = Make(1);
      above->ReplaceReference(0, maker);
      Make(1)->ReplaceReference(0, above);
    }
    TestObj* target = Make(2);
    target->ReplaceReference(0, Make());
    target->ReplaceReference(1, way ? maker : Make());
    EXPECT_EQ(target->LeadsTo(maker), way);
    EXPECT_EQ(maker->ReplaceReference(0, target), way ? REF_FAIL : REF_SUCCEED);
  }
  ExpectLinksConsistent();
}

TEST_F(RefsTest, TargetIsDeletedWhenItsLastRealDependentLetsGo) {
  TestObj* t = Make();
  TestObj* m = Make(3);
  const AnimHandle th = H(t);
  m->ReplaceReference(0, t);
  m->ReplaceReference(2, t);
  m->DeleteReference(0);
  EXPECT_TRUE(Alive(t, th)) << "slot 2 still holds it";
  m->DeleteReference(2);
  EXPECT_FALSE(Alive(t, th));
  EXPECT_EQ(Animatable::GetAnimByHandle(th), nullptr);
}

TEST_F(RefsTest, ReplacingWithoutDelOldLeavesTheOrphanAlive) {
  TestObj* t = Make();
  TestObj* other = Make();
  TestObj* m = Make(1);
  const AnimHandle th = H(t);
  m->ReplaceReference(0, t);
  m->ReplaceReference(0, other, FALSE);
  EXPECT_TRUE(Alive(t, th));
  EXPECT_FALSE(t->HasDependents());
  EXPECT_TRUE(t->MaybeAutoDelete());
  EXPECT_FALSE(Alive(t, th));
}

TEST_F(RefsTest, WeakDependentsDoNotKeepATargetAndAreToldWhenItGoes) {
  TestObj* t = Make();
  TestObj* owner = Make(1);
  TestObj* watcher = Make(2);
  const AnimHandle th = H(t);
  owner->ReplaceReference(0, t);
  watcher->weakTo.insert(t);
  watcher->ReplaceReference(1, t);
  EXPECT_TRUE(t->HasRealDependents());
  watcher->received.clear();

  owner->DeleteReference(0);
  EXPECT_FALSE(Alive(t, th));
  EXPECT_EQ(watcher->Messages(), Msgs{REFMSG_TARGET_DELETED});
  EXPECT_EQ(watcher->received.back().hTarget, t);
  EXPECT_EQ(watcher->refs[1], nullptr) << "the slot must not keep the deleted target";
}

TEST_F(RefsTest, WeakDependentThatDropsItsReferenceOnTheNoticeIsFine) {
  TestObj* t = Make();
  TestObj* owner = Make(1);
  TestObj* watcher = Make(1);
  owner->ReplaceReference(0, t);
  watcher->weakTo.insert(t);
  watcher->ReplaceReference(0, t);
  watcher->onMessage = [&](RefMessage m, RefTargetHandle target, PartID&) {
    if (m != REFMSG_TARGET_DELETED) return;
    watcher->DeleteReference(0);
    target->DeleteThis(); // already being deleted: must not free it twice
    EXPECT_EQ(watcher->ReplaceReference(0, target), REF_FAIL) << "a dying target cannot be referenced again";
  };
  theHold.Begin();
  owner->DeleteReference(0);
  theHold.Accept(L"drop");
  EXPECT_EQ(watcher->refs[0], t) << "the undo record keeps t alive";
  theHold.ClearUndoBuffer();
  EXPECT_EQ(watcher->refs[0], nullptr);
}

TEST_F(RefsTest, LockedTargetSurvivesUntilUnlockedAndAskedAgain) {
  TestObj* t = Make();
  TestObj* m = Make(1);
  const AnimHandle th = H(t);
  m->ReplaceReference(0, t);
  t->SetAFlag(A_LOCK_TARGET);
  m->DeleteReference(0);
  EXPECT_TRUE(Alive(t, th));
  EXPECT_FALSE(t->MaybeAutoDelete());
  t->ClearAFlag(A_LOCK_TARGET);
  EXPECT_TRUE(t->MaybeAutoDelete());
  EXPECT_FALSE(Alive(t, th));
}

class KeptByScene : public TestObj {
public:
  BOOL CanAutoDelete() override { return FALSE; }
};

TEST_F(RefsTest, TargetsOwnedElsewhereOptOutOfAutoDeletion) {
  auto* kept = new KeptByScene;
  const AnimHandle hk = H(kept);
  made_.push_back(hk);
  TestObj* m = Make(1);
  m->ReplaceReference(0, kept);
  m->DeleteReference(0);
  EXPECT_TRUE(Alive(kept, hk));
}

TEST_F(RefsTest, DeletingAMakerReleasesItsTargetsInACascade) {
  // m -> t1 -> t2, and t2 is also held weakly by w.
  TestObj* m = Make(1);
  TestObj* t1 = Make(1);
  TestObj* t2 = Make();
  TestObj* w = Make(1);
  const AnimHandle h1 = H(t1), h2 = H(t2);
  m->ReplaceReference(0, t1);
  t1->ReplaceReference(0, t2);
  w->weakTo.insert(t2);
  w->ReplaceReference(0, t2);
  m->DeleteThis();
  EXPECT_FALSE(Alive(t1, h1));
  EXPECT_FALSE(Alive(t2, h2));
  EXPECT_EQ(w->refs[0], nullptr);
}

TEST_F(RefsTest, DeletingATargetEmptiesTheSlotsOfItsDependents) {
  TestObj* t = Make();
  TestObj* m = Make(2);
  TestObj* n = Make(1);
  // A maker of many slots, holding the target in two of them.
  TestObj* wide = Make(12);
  TestObj* other = Make();
  m->ReplaceReference(0, t);
  m->ReplaceReference(1, t);
  n->ReplaceReference(0, t);
  wide->ReplaceReference(3, t);
  wide->ReplaceReference(4, other);
  wide->ReplaceReference(11, t);
  m->received.clear();
  t->DeleteThis();
  EXPECT_EQ(m->refs, (std::vector<RefTargetHandle>{nullptr, nullptr}));
  EXPECT_EQ(n->refs[0], nullptr);
  std::vector<RefTargetHandle> wideLeft(12, nullptr);
  wideLeft[4] = other;
  EXPECT_EQ(wide->refs, wideLeft);
  EXPECT_TRUE(other->IsDependent(wide));
  EXPECT_EQ(m->Messages(), Msgs{REFMSG_TARGET_DELETED});
}

TEST_F(RefsTest, SlotsAreEmptiedEvenWhileMessagesAreOff) {
  TestObj* t = Make();
  TestObj* m = Make(1);
  m->ReplaceReference(0, t);
  m->received.clear();
  DisableRefMsgs();
  t->DeleteThis();
  EnableRefMsgs();
  EXPECT_TRUE(m->received.empty());
  EXPECT_EQ(m->refs[0], nullptr);
}

TEST_F(RefsTest, OutOfRangeSlotFails) {
  TestObj* t = Make();
  TestObj* m = Make(1);
  EXPECT_EQ(m->ReplaceReference(1, t), REF_FAIL);
  EXPECT_EQ(m->ReplaceReference(-1, t), REF_FAIL);
  EXPECT_FALSE(t->HasDependents());
}

TEST_F(RefsTest, DeleteAllRefsFromMeAndToOneTarget) {
  TestObj* a = Make();
  TestObj* b = Make();
  TestObj* m = Make(3);
  const AnimHandle ha = H(a), hb = H(b);
  m->ReplaceReference(0, a);
  m->ReplaceReference(1, b);
  m->ReplaceReference(2, a);
  m->DeleteAllRefsToTarget(a);
  EXPECT_EQ(m->refs, (std::vector<RefTargetHandle>{nullptr, b, nullptr}));
  EXPECT_FALSE(Alive(a, ha));
  m->DeleteAllRefsFromMe();
  EXPECT_FALSE(Alive(b, hb));
}

// A deleted target keeps what it still has to tell (its dependents, the
// targets it left) while its handlers run; a deletion inside one, of a maker
// of many targets, must leave that untouched: every dependent is told in
// order and every orphan it left is told and deleted.
TEST_F(RefsTest, ADeletionInsideTheReleaseOfATargetLeavesTheRestOfTheReleaseWhole) {
  constexpr int kMany = 1000;
  std::vector<std::string> heard;
  TestObj* t = Make(2);
  TestObj* a = Make();
  TestObj* b = Make();
  t->ReplaceReference(0, a);
  t->ReplaceReference(1, b);
  std::vector<TestObj*> dependents;
  for (const char* name : {"d1", "d2", "d3"}) {
    dependents.push_back(Make(1));
    dependents.back()->ReplaceReference(0, t);
    dependents.back()->onMessage = [&heard, name](RefMessage message, RefTargetHandle, PartID&) {
      if (message == REFMSG_TARGET_DELETED) heard.push_back(name);
    };
  }
  a->onMessage = [&heard](RefMessage message, RefTargetHandle, PartID&) {
    if (message == REFMSG_REF_DELETED) heard.push_back("a");
  };
  b->onMessage = [&heard](RefMessage message, RefTargetHandle, PartID&) {
    if (message == REFMSG_REF_DELETED) heard.push_back("b");
  };
  TestObj* many = Make(kMany);
  std::vector<AnimHandle> manyTargets;
  for (int i = 0; i < kMany; ++i) {
    TestObj* target = Make();
    many->ReplaceReference(i, target);
    manyTargets.push_back(H(target));
  }
  const AnimHandle hMany = H(many), ha = H(a), hb = H(b);
  dependents[0]->onMessage = [&, first = dependents[0]->onMessage](RefMessage message, RefTargetHandle h, PartID& p) {
    first(message, h, p);
    if (message == REFMSG_TARGET_DELETED && Alive(many, hMany)) many->DeleteThis();
  };

  t->DeleteThis();

  EXPECT_EQ(heard, (std::vector<std::string>{"d1", "d2", "d3", "a", "b"}));
  for (TestObj* d : dependents) EXPECT_EQ(d->refs[0], nullptr);
  EXPECT_FALSE(Alive(a, ha));
  EXPECT_FALSE(Alive(b, hb));
  EXPECT_FALSE(Alive(many, hMany));
  for (AnimHandle h : manyTargets) EXPECT_EQ(Animatable::GetAnimByHandle(h), nullptr);
}

// The dependents of a deleted target are told from its own list while they
// leave it alone; a handler that deletes a later dependent, or makes one
// drop its reference, changes that list mid-walk: the walk goes on from a
// copy (kept in the walk, or on the heap for a longer list), the maker gone
// is never read and the one that left is not told.
TEST_F(RefsTest, AHandlerChangingTheDependentsOfATargetBeingDeletedLeavesTheRestTold) {
  for (int count : {3, 7}) {
    SCOPED_TRACE(count);
    std::vector<int> heard;
    TestObj* t = Make();
    std::vector<TestObj*> dependents;
    for (int i = 0; i < count; ++i) {
      dependents.push_back(Make(2));
      dependents.back()->ReplaceReference(0, t);
      dependents.back()->ReplaceReference(1, t);
      dependents.back()->onMessage = [&heard, i](RefMessage message, RefTargetHandle, PartID&) {
        if (message == REFMSG_TARGET_DELETED) heard.push_back(i);
      };
    }
    const AnimHandle deleted = H(dependents[2]);
    dependents[0]->onMessage = [&, first = dependents[0]->onMessage](RefMessage message, RefTargetHandle h, PartID& p) {
      first(message, h, p);
      if (message != REFMSG_TARGET_DELETED) return;
      dependents[1]->DeleteAllRefsFromMe();
      dependents[2]->DeleteThis();
    };

    t->DeleteThis();

    std::vector<int> expected{0};
    for (int i = 3; i < count; ++i) expected.push_back(i);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(Animatable::GetAnimByHandle(deleted), nullptr);
    for (int i : expected) EXPECT_EQ(dependents[i]->refs, (std::vector<ReferenceTarget*>{nullptr, nullptr}));
  }
}

// Of two dependents, as many deleted objects have, the second hears only if
// it still depends on the target once the first one's handler ran: one that
// let go of it meanwhile is not told, one deleted meanwhile is never read.
TEST_F(RefsTest, TheSecondOfTwoDependentsOfADeletedTargetIsToldOnlyIfItStillDependsOnIt) {
  enum class Change { None, Drops, Deleted };
  for (Change change : {Change::None, Change::Drops, Change::Deleted}) {
    SCOPED_TRACE(static_cast<int>(change));
    std::vector<int> heard;
    TestObj* t = Make();
    TestObj* first = Make(1);
    TestObj* second = Make(1);
    first->ReplaceReference(0, t);
    second->ReplaceReference(0, t);
    const AnimHandle hSecond = H(second);
    second->onMessage = [&heard](RefMessage message, RefTargetHandle, PartID&) {
      if (message == REFMSG_TARGET_DELETED) heard.push_back(1);
    };
    first->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
      if (message != REFMSG_TARGET_DELETED) return;
      heard.push_back(0);
      if (change == Change::Drops) second->DeleteReference(0);
      if (change == Change::Deleted) second->DeleteThis();
    };

    t->DeleteThis();

    const std::vector<int> expected = change == Change::None ? std::vector<int>{0, 1} : std::vector<int>{0};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(first->refs[0], nullptr);
    EXPECT_EQ(Alive(second, hSecond), change != Change::Deleted);
    if (change != Change::Deleted) {
      EXPECT_EQ(second->refs[0], nullptr);
    }
  }
}

// Dropping every reference counts each target's slots once, up front; a
// target that a handler stores again in a later slot meanwhile must stay
// until that slot lets go of it too.
TEST_F(RefsTest, ATargetStoredAgainWhileAllReferencesAreDroppedLeavesWithItsLastSlot) {
  TestObj* a = Make();
  TestObj* b = Make();
  TestObj* c = Make();
  TestObj* m = Make(3);
  m->ReplaceReference(0, a);
  m->ReplaceReference(1, b);
  m->ReplaceReference(2, c);
  const AnimHandle hb = H(b), hc = H(c);
  a->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message == REFMSG_REF_DELETED) m->ReplaceReference(2, b);
  };
  std::vector<std::vector<RefTargetHandle>> slotsWhenBLeft;
  b->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message == REFMSG_REF_DELETED) slotsWhenBLeft.push_back(m->refs);
  };

  m->DeleteAllRefsFromMe();

  EXPECT_EQ(slotsWhenBLeft, (std::vector<std::vector<RefTargetHandle>>{{nullptr, nullptr, nullptr}}));
  EXPECT_FALSE(Alive(b, hb));
  EXPECT_FALSE(Alive(c, hc));
}

// Drops its references from its own destructor, as the plug-in's records do.
class SelfReleasing : public TestObj {
public:
  using TestObj::TestObj;
  ~SelfReleasing() override { DeleteAllRefsFromMe(); }
};

// A maker deleted while it drops its references: every slot is empty before
// any target hears of it, each target is told once however many slots held
// it, one a handler deletes before its turn is never read, and one that
// something else holds stays.
TEST_F(RefsTest, AMakerDroppingItsReferencesAsItGoesEmptiesEverySlotBeforeATargetIsTold) {
  auto* m = new SelfReleasing(5);
  made_.push_back(H(m));
  TestObj* a = Make();
  TestObj* b = Make();
  TestObj* c = Make();
  TestObj* kept = Make();
  TestObj* holder = Make(1);
  holder->ReplaceReference(0, kept);
  const std::vector<TestObj*> slots{a, b, a, c, kept};
  for (std::size_t i = 0; i < slots.size(); ++i) m->ReplaceReference(static_cast<int>(i), slots[i]);
  const AnimHandle ha = H(a), hb = H(b), hc = H(c), hm = H(m);
  std::vector<std::string> heard;
  std::vector<std::vector<RefTargetHandle>> slotsWhenATold;
  auto note = [&heard](TestObj* target, const char* name) {
    target->onMessage = [&heard, name](RefMessage message, RefTargetHandle, PartID&) {
      if (message == REFMSG_REF_DELETED) heard.push_back(name);
    };
  };
  note(b, "b");
  note(c, "c");
  note(kept, "kept");
  a->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message != REFMSG_REF_DELETED) return;
    heard.push_back("a");
    slotsWhenATold.push_back(m->refs);
    c->DeleteThis();
  };

  m->DeleteThis();

  EXPECT_FALSE(Alive(m, hm));
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "kept"})) << "in the order they were linked";
  EXPECT_EQ(slotsWhenATold, (std::vector<std::vector<RefTargetHandle>>{std::vector<RefTargetHandle>(5, nullptr)}));
  EXPECT_FALSE(Alive(a, ha));
  EXPECT_FALSE(Alive(b, hb));
  EXPECT_FALSE(Alive(c, hc));
  EXPECT_EQ(kept->Dependents(), (std::vector<ReferenceMaker*>{holder}));
}

} // namespace
