// Walking dependents: DoEnumDependents with its hiding hook, and the
// DependentIterator while references change.
#include "RefTestObjects.h"

#include <set>

namespace {

class Collect : public DependentEnumProc {
public:
  int proc(ReferenceMaker* rmaker) override {
    seen.push_back(rmaker);
    if (rmaker == haltAt) return DEP_ENUM_HALT;
    if (rmaker == skipAt) return DEP_ENUM_SKIP;
    return DEP_ENUM_CONTINUE;
  }
  std::vector<ReferenceMaker*> seen;
  ReferenceMaker* haltAt = nullptr;
  ReferenceMaker* skipAt = nullptr;
};

class Hidden : public TestObj {
public:
  Hidden() : TestObj(1) {}
  int DoEnumDependentsImpl(DependentEnumProc*) override { return 0; }
};

class WalkTest : public RefsTest {
protected:
  // t <- a <- c, t <- b <- c (a diamond), c <- d.
  void SetUp() override {
    t = Make();
    a = Make(1);
    b = Make(1);
    c = Make(2);
    d = Make(1);
    a->ReplaceReference(0, t);
    b->ReplaceReference(0, t);
    c->ReplaceReference(0, a);
    c->ReplaceReference(1, b);
    d->ReplaceReference(0, c);
  }
  TestObj *t, *a, *b, *c, *d;
};

TEST_F(WalkTest, TargetFirstThenDependentsEachOnce) {
  Collect walk;
  EXPECT_EQ(t->DoEnumDependents(&walk), 0);
  EXPECT_EQ(walk.seen, (std::vector<ReferenceMaker*>{t, a, c, d, b}));
}

TEST_F(WalkTest, SkipAndHalt) {
  Collect skip;
  skip.skipAt = a;
  t->DoEnumDependents(&skip);
  EXPECT_EQ(skip.seen, (std::vector<ReferenceMaker*>{t, a, b, c, d}));
  Collect halt;
  halt.haltAt = c;
  EXPECT_NE(t->DoEnumDependents(&halt), 0);
  EXPECT_EQ(halt.seen, (std::vector<ReferenceMaker*>{t, a, c}));
}

// A walk started from inside another has its own record of what it met,
// and the outer walk its own again when the inner one ends (the records are
// kept from one walk to the next): both see every maker once.
class WalkFromInside : public Collect {
public:
  int proc(ReferenceMaker* rmaker) override {
    if (rmaker == startAt && inner.seen.empty()) from->DoEnumDependents(&inner);
    return Collect::proc(rmaker);
  }
  ReferenceMaker* startAt = nullptr;
  ReferenceTarget* from = nullptr;
  Collect inner;
};

TEST_F(WalkTest, AWalkStartedInsideAnotherSeesEveryMakerOnceAndSoDoesTheOuterOne) {
  WalkFromInside walk;
  walk.startAt = c;
  walk.from = t;
  t->DoEnumDependents(&walk);
  EXPECT_EQ(walk.inner.seen, (std::vector<ReferenceMaker*>{t, a, c, d, b}));
  EXPECT_EQ(walk.seen, (std::vector<ReferenceMaker*>{t, a, c, d, b}));
  Collect after;
  t->DoEnumDependents(&after);
  EXPECT_EQ(after.seen, (std::vector<ReferenceMaker*>{t, a, c, d, b}));
}

// A walk that meets more makers than it keeps in place, with one of them
// met again through each of the others, shows every maker once, and the
// record of what it met is left empty for the walks after it.
TEST_F(WalkTest, AWideWalkShowsEachMakerOnceAndTheNextWalkAgain) {
  constexpr int kWide = 40;
  TestObj* joint = Make(kWide);
  for (int i = 0; i < kWide; ++i) {
    TestObj* between = Make(1);
    between->ReplaceReference(0, d);
    joint->ReplaceReference(i, between);
  }
  for (int pass = 0; pass < 2; ++pass) {
    Collect walk;
    t->DoEnumDependents(&walk);
    EXPECT_EQ(walk.seen.size(), 5u + kWide + 1u) << "pass " << pass;
    EXPECT_EQ(std::set<ReferenceMaker*>(walk.seen.begin(), walk.seen.end()).size(), walk.seen.size())
        << "pass " << pass;
    EXPECT_EQ(std::count(walk.seen.begin(), walk.seen.end(), joint), 1) << "pass " << pass;
  }
}

TEST_F(WalkTest, AClassCanHideItselfAndWhatDependsOnIt) {
  auto* hidden = new Hidden;
  made_.push_back(H(hidden));
  TestObj* behind = Make(1);
  hidden->ReplaceReference(0, t);
  behind->ReplaceReference(0, hidden);
  Collect walk;
  t->DoEnumDependents(&walk);
  EXPECT_EQ(std::count(walk.seen.begin(), walk.seen.end(), hidden), 0);
  EXPECT_EQ(std::count(walk.seen.begin(), walk.seen.end(), behind), 0);
  EXPECT_EQ(walk.seen.size(), 5u);
}

TEST_F(WalkTest, IteratorSkipsMakersThatStoppedDependingDuringTheWalk) {
  TestObj* e = Make(1);
  TestObj* joiner = Make(1);
  e->ReplaceReference(0, t);
  const AnimHandle he = H(e);
  DependentIterator it(t);
  std::vector<ReferenceMaker*> seen;
  while (ReferenceMaker* m = it.Next()) {
    seen.push_back(m);
    if (m == a) {
      b->DeleteReference(0); // b leaves before its turn
      e->DeleteThis();       // e is freed before its turn
      joiner->ReplaceReference(0, t); // joins: not in the snapshot
    }
  }
  EXPECT_FALSE(Alive(e, he));
  EXPECT_EQ(seen, (std::vector<ReferenceMaker*>{a}));
  it.Reset();
  EXPECT_EQ(it.Next(), a);
  EXPECT_EQ(it.Next(), joiner);
  EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(WalkTest, IteratorOverADeletedTargetEnds) {
  DependentIterator it(c);
  EXPECT_EQ(it.Next(), d);
  c->DeleteThis();
  EXPECT_EQ(it.Next(), nullptr);
}

// A reset starts over from the target's list as it is now: for a walk still
// reading in place, for one that began with nothing to read and met a
// newcomer since, and for one whose target has gone.
TEST_F(RefsTest, IteratorResetStartsOverWhereverTheWalkStands) {
  TestObj* t = Make();
  TestObj* a = Make(1);
  TestObj* b = Make(1);
  DependentIterator empty(t);
  EXPECT_EQ(empty.Next(), nullptr);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);
  DependentIterator inPlace(t);
  EXPECT_EQ(inPlace.Next(), a);
  empty.Reset();
  inPlace.Reset();
  for (DependentIterator* walk : {&empty, &inPlace}) {
    EXPECT_EQ(walk->Next(), a);
    EXPECT_EQ(walk->Next(), b);
    EXPECT_EQ(walk->Next(), nullptr);
  }
  TestObj* gone = Make();
  DependentIterator orphan(gone);
  gone->DeleteThis();
  orphan.Reset();
  EXPECT_EQ(orphan.Next(), nullptr);
}

// A maker being deleted is still linked while its weak dependents are told:
// no link changed since the snapshot, yet the walk must not hand it out.
TEST_F(RefsTest, IteratorSkipsAMakerBeingDeletedBeforeItLeavesItsTargets) {
  TestObj* t = Make();
  t->SetAFlag(A_LOCK_TARGET); // outlives its last dependent
  TestObj* dying = Make(1);
  TestObj* weak = Make(1);
  dying->ReplaceReference(0, t);
  weak->weakTo.insert(dying);
  weak->ReplaceReference(0, dying);
  DependentIterator before(t);
  std::vector<ReferenceMaker*> seen;
  weak->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message != REFMSG_TARGET_DELETED) return;
    DependentIterator inside(t);
    for (DependentIterator* it : {&before, &inside})
      while (ReferenceMaker* m = it->Next()) seen.push_back(m);
  };
  ASSERT_TRUE(dying->MaybeAutoDelete());
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(t->HasDependents());
}

// Short snapshots live in the iterator and longer ones on the heap: either
// way, and on either side of the boundary, a maker that leaves or is deleted
// during the walk is skipped, one that joins is not visited, a copy walks on
// from where it was, and a reset sees the list as it is now.
TEST_F(RefsTest, IteratorKeepsItsSnapshotForShortAndLongLists) {
  for (int count : {1, 3, 4, 5, 40}) {
    SCOPED_TRACE(count);
    TestObj* t = Make();
    std::vector<TestObj*> makers;
    for (int i = 0; i < count; ++i) {
      makers.push_back(Make(1));
      makers.back()->ReplaceReference(0, t);
    }
    TestObj* joiner = Make(1);
    DependentIterator it(t);
    ASSERT_EQ(it.Next(), makers[0]);
    const auto n = makers.size();
    if (n > 1) makers[n - 1]->DeleteReference(0);
    if (n > 2) makers[1]->DeleteThis();
    joiner->ReplaceReference(0, t);
    std::vector<ReferenceMaker*> expected(makers.begin() + (n > 2 ? 2 : 1), makers.end() - (n > 1 ? 1 : 0));
    DependentIterator copy = it;
    for (DependentIterator* walk : {&it, &copy}) {
      std::vector<ReferenceMaker*> seen;
      while (ReferenceMaker* m = walk->Next()) seen.push_back(m);
      EXPECT_EQ(seen, expected);
    }
    it.Reset();
    std::vector<ReferenceMaker*> now;
    while (ReferenceMaker* m = it.Next()) now.push_back(m);
    expected.insert(expected.begin(), makers[0]);
    expected.push_back(joiner);
    EXPECT_EQ(now, expected);
  }
}

// A walk reads the target's list in place until something changes it, then
// walks on from a copy of what it had left. Whatever the change, it meets
// the dependents the target had when it started, in their order, less those
// that left since, and no newcomer. The cases change the list in the ways
// that move its entries: the last dependent leaving and a newcomer taking
// its place, most leaving so that a long list closes its holes, undo putting
// one back where it was, another target's dependents moving over so that the
// list grows into new room. Each runs on a short list and on a long
// (indexed) one, with a copy of the walk taken before the change and a walk
// of an untouched target open at the same time.
TEST_F(RefsTest, IteratorMeetsTheDependentsItStartedWithHoweverTheListChanges) {
  using Makers = std::vector<TestObj*>;
  struct Case {
    const char* name;
    // Changes the list after the walk met makers[0]; answers the makers
    // still to be met.
    std::function<Makers(const Makers& makers, TestObj* t, TestObj* joiner)> change;
  };
  const Case cases[] = {
      {"the last leaves, a newcomer takes its place",
       [](const Makers& makers, TestObj* t, TestObj* joiner) {
         makers.back()->DeleteReference(0);
         joiner->ReplaceReference(0, t);
         return Makers(makers.begin() + 1, makers.end() - 1);
       }},
      {"most leave, the holes are closed",
       [](const Makers& makers, TestObj*, TestObj*) {
         Makers left;
         for (std::size_t i = 1; i < makers.size(); ++i) {
           if (i % 4 == 0) left.push_back(makers[i]);
           else makers[i]->DeleteThis();
         }
         return left;
       }},
      {"one leaves and undo puts it back",
       [](const Makers& makers, TestObj*, TestObj*) {
         theHold.Begin();
         makers[1]->DeleteReference(0);
         theHold.Accept(L"Leave");
         theHold.Undo();
         return Makers(makers.begin() + 1, makers.end());
       }},
      {"another target's dependents move over",
       [this](const Makers& makers, TestObj* t, TestObj*) {
         TestObj* from = Make();
         for (int i = 0; i < 40; ++i) Make(1)->ReplaceReference(0, from);
         t->TransferReferences(from);
         return Makers(makers.begin() + 1, makers.end());
       }},
  };
  for (const Case& c : cases) {
    for (int count : {3, 40}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << count);
      TestObj* t = Make();
      TestObj* other = Make();
      Makers makers;
      for (int i = 0; i < count; ++i) {
        makers.push_back(Make(1));
        makers.back()->ReplaceReference(0, t);
      }
      Makers others{Make(1), Make(1), Make(1)};
      for (TestObj* o : others) o->ReplaceReference(0, other);
      TestObj* joiner = Make(1);
      DependentIterator it(t);
      DependentIterator untouched(other);
      ASSERT_EQ(it.Next(), makers[0]);
      DependentIterator copy = it;
      ASSERT_EQ(untouched.Next(), others[0]);
      const Makers expected = c.change(makers, t, joiner);
      for (DependentIterator* walk : {&it, &copy}) {
        Makers seen;
        while (ReferenceMaker* m = walk->Next()) seen.push_back(static_cast<TestObj*>(m));
        EXPECT_EQ(seen, expected);
      }
      Makers rest;
      while (ReferenceMaker* m = untouched.Next()) rest.push_back(static_cast<TestObj*>(m));
      EXPECT_EQ(rest, Makers(others.begin() + 1, others.end()));
    }
  }
}

} // namespace
