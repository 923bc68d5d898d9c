// Targets with many dependents and makers with many slots: their link lists
// are indexed, and removing entries leaves holes that are squeezed out later.
// Order, undo, broadcasts and releases must read exactly as with short lists.
#include "RefTestObjects.h"

namespace {

constexpr int kMany = 40;

// count makers from make, each referencing target in its one slot, in order.
std::vector<TestObj*> MakersOf(TestObj* target, const std::function<TestObj*()>& make, int count = kMany) {
  std::vector<TestObj*> makers;
  for (int i = 0; i < count; ++i) {
    makers.push_back(make());
    makers.back()->ReplaceReference(0, target);
  }
  return makers;
}

// The makers among target's dependents, in order (the undo buffer's own
// keepers left out).
std::vector<ReferenceMaker*> MakersAmong(const TestObj* target, const std::vector<TestObj*>& makers) {
  std::vector<ReferenceMaker*> out;
  for (ReferenceMaker* dep : target->Dependents())
    if (std::find(makers.begin(), makers.end(), dep) != makers.end()) out.push_back(dep);
  return out;
}

std::vector<ReferenceMaker*> Without(const std::vector<TestObj*>& makers, std::initializer_list<int> gone) {
  std::vector<ReferenceMaker*> out;
  for (int i = 0; i < static_cast<int>(makers.size()); ++i)
    if (std::find(gone.begin(), gone.end(), i) == gone.end()) out.push_back(makers[static_cast<std::size_t>(i)]);
  return out;
}

TEST_F(RefsTest, ManyDependentsKeepTheirOrderThroughRemovalUndoAndRedo) {
  TestObj* t = Make();
  const std::vector<TestObj*> m = MakersOf(t, [&] { return Make(1); });
  m[5]->DeleteReference(0);
  m[kMany - 1]->DeleteReference(0);

  theHold.Begin();
  m[17]->DeleteReference(0);
  theHold.Accept(L"Drop");
  // Past the makers sit the undo buffer's own keepers.
  auto deps = t->Dependents();
  deps.resize(kMany - 3);
  EXPECT_EQ(deps, Without(m, {5, 17, kMany - 1}));

  ASSERT_TRUE(theHold.Undo());
  deps = t->Dependents();
  deps.resize(kMany - 2);
  EXPECT_EQ(deps, Without(m, {5, kMany - 1})) << "m17 is back where it was";
  ASSERT_TRUE(theHold.Redo());
  theHold.ClearUndoBuffer();
  EXPECT_EQ(t->Dependents(), Without(m, {5, 17, kMany - 1}));

  // A maker that references the target anew comes last; dropping all but
  // a few leaves them in order.
  m[5]->ReplaceReference(0, t);
  for (int i = 0; i < kMany - 3; ++i)
    if (i != 5) m[static_cast<std::size_t>(i)]->DeleteReference(0);
  EXPECT_EQ(t->Dependents(), (std::vector<ReferenceMaker*>{m[kMany - 3], m[kMany - 2], m[5]}));
  ExpectLinksConsistent();
}

// A long list's index answers membership from its own table: a broadcast
// tells exactly the makers still depending, however many came and went in an
// order unrelated to the list's, also after undo and redo of all the drops;
// a dropped maker that references the target again joins it at the end.
TEST_F(RefsTest, ManyDependentsDroppedInAnyOrderAreToldExactlyWhileTheyDepend) {
  constexpr int kLots = 300;
  // A stride coprime to the count visits every maker once, far from order.
  const auto scrambled = [](int step) { return static_cast<std::size_t>((step * 113) % kLots); };
  TestObj* t = Make();
  t->SetAFlag(A_LOCK_TARGET); // lives on while no maker holds it
  const std::vector<TestObj*> m = MakersOf(t, [&] { return Make(1); }, kLots);
  std::vector<bool> dropped(kLots, false);
  const auto expectTold = [&](const char* when) {
    for (TestObj* maker : m) maker->received.clear();
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    for (std::size_t i = 0; i < m.size(); ++i)
      ASSERT_EQ(m[i]->Messages().size(), dropped[i] ? 0u : 1u) << "maker " << i << " " << when;
  };

  theHold.Begin();
  for (int step = 0; step < kLots; ++step) {
    m[scrambled(step)]->DeleteReference(0);
    dropped[scrambled(step)] = true;
    expectTold("after a drop");
  }
  theHold.Accept(L"Drop all");

  ASSERT_TRUE(theHold.Undo());
  std::fill(dropped.begin(), dropped.end(), false);
  expectTold("after the undo");
  auto deps = t->Dependents();
  deps.resize(kLots);
  EXPECT_EQ(deps, Without(m, {})) << "every maker is back where it was";

  ASSERT_TRUE(theHold.Redo());
  theHold.ClearUndoBuffer();
  std::fill(dropped.begin(), dropped.end(), true);
  expectTold("after the redo");

  std::vector<ReferenceMaker*> again;
  for (int step = 0; step < kLots; step += 2) {
    m[scrambled(step)]->ReplaceReference(0, t);
    dropped[scrambled(step)] = false;
    again.push_back(m[scrambled(step)]);
  }
  EXPECT_EQ(t->Dependents(), again);
  expectTold("after half referenced it again");
}

// The first two links of a list are kept in place and a third moves the
// list out: a dependent dropped and put back by undo, in lists on either
// side of that step, comes back where it was.
TEST_F(RefsTest, AFewDependentsKeepTheirOrderThroughRemovalUndoAndRedo) {
  for (int count : {2, 3}) {
    for (int gone = 0; gone < count; ++gone) {
      SCOPED_TRACE(std::to_string(count) + " dependents, dropping " + std::to_string(gone));
      TestObj* t = Make();
      std::vector<TestObj*> m;
      for (int i = 0; i < count; ++i) {
        m.push_back(Make(1));
        m.back()->ReplaceReference(0, t);
      }
      const auto firstOf = [&](std::size_t n) {
        auto deps = t->Dependents();
        deps.resize(n);
        return deps;
      };
      theHold.Begin();
      m[static_cast<std::size_t>(gone)]->DeleteReference(0);
      theHold.Accept(L"Drop");
      EXPECT_EQ(firstOf(static_cast<std::size_t>(count - 1)), Without(m, {gone}));
      ASSERT_TRUE(theHold.Undo());
      EXPECT_EQ(firstOf(static_cast<std::size_t>(count)), Without(m, {}));
      ASSERT_TRUE(theHold.Redo());
      theHold.ClearUndoBuffer();
      EXPECT_EQ(t->Dependents(), Without(m, {gone}));
      ExpectLinksConsistent();
    }
  }
}

// A dependent that a handler drops during a broadcast is not told; every
// other one is told once, in order.
TEST_F(RefsTest, ADependentDroppedDuringABroadcastOfManyIsNotTold) {
  TestObj* t = Make();
  const std::vector<TestObj*> m = MakersOf(t, [&] { return Make(1); });
  m[2]->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message != REFMSG_CHANGE) return;
    m[10]->DeleteReference(0);
    m[kMany - 1]->DeleteReference(0);
  };
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  for (int i = 0; i < kMany; ++i) {
    const bool dropped = i == 10 || i == kMany - 1;
    EXPECT_EQ(m[static_cast<std::size_t>(i)]->Messages(), dropped ? std::vector<RefMessage>{}
                                                                   : std::vector<RefMessage>{REFMSG_CHANGE})
        << "maker " << i;
  }
  ExpectLinksConsistent();
}

// A maker of many slots drops its link to a target only once no slot holds
// it, however the slots were filled.
TEST_F(RefsTest, AMakerOfManySlotsLetsGoOfATargetWhenItsLastSlotDoes) {
  TestObj* m = Make(kMany * 2);
  std::vector<TestObj*> t;
  for (int i = 0; i < kMany; ++i) {
    t.push_back(Make());
    m->ReplaceReference(i, t.back());
  }
  const AnimHandle shared = H(t[3]);
  m->ReplaceReference(kMany, t[3]);
  m->ReplaceReference(kMany + 1, t[3]);

  m->DeleteReference(3);
  m->DeleteReference(kMany + 1);
  EXPECT_TRUE(Alive(t[3], shared));
  EXPECT_EQ(t[3]->Dependents(), (std::vector<ReferenceMaker*>{m})) << "slot " << kMany << " still holds it";
  m->DeleteReference(kMany);
  EXPECT_FALSE(Alive(t[3], shared)) << "no slot holds it any more";

  const AnimHandle single = H(t[7]);
  m->DeleteReference(7);
  EXPECT_FALSE(Alive(t[7], single));
  ExpectLinksConsistent();
}

// Deleting a maker of many slots releases every target, also when a target's
// handler deletes the maker while its references are being dropped.
TEST_F(RefsTest, AMakerOfManySlotsDeletedWhileItsReferencesAreReleased) {
  TestObj* keeper = Make(1);
  TestObj* m = Make(kMany);
  std::vector<AnimHandle> held;
  for (int i = 0; i < kMany; ++i) {
    TestObj* target = Make();
    m->ReplaceReference(i, target);
    held.push_back(H(target));
  }
  auto* kept = static_cast<TestObj*>(m->refs[20]);
  keeper->ReplaceReference(0, kept);
  const AnimHandle hm = H(m);
  static_cast<TestObj*>(m->refs[5])->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message == REFMSG_REF_DELETED && Alive(m, hm)) m->DeleteThis();
  };

  m->DeleteAllRefsFromMe();

  EXPECT_FALSE(Alive(m, hm));
  for (int i = 0; i < kMany; ++i)
    EXPECT_EQ(Animatable::GetAnimByHandle(held[static_cast<std::size_t>(i)]) != nullptr, i == 20) << "target " << i;
  EXPECT_EQ(kept->Dependents(), (std::vector<ReferenceMaker*>{keeper}));
  ExpectLinksConsistent();
}

// A long list with holes, whose only real dependent is the last entry: the
// target lives while that one holds it and goes when it lets go.
TEST_F(RefsTest, ATargetOfManyWeakDependentsLivesWhileItsOneRealDependentHoldsIt) {
  TestObj* t = Make();
  const AnimHandle th = H(t);
  const std::vector<TestObj*> m = MakersOf(t, [&] { return Make(1); });
  for (int i = 0; i < kMany - 1; ++i) m[static_cast<std::size_t>(i)]->weakTo.insert(t);
  for (int i : {0, 3, 9}) m[static_cast<std::size_t>(i)]->DeleteReference(0);
  EXPECT_FALSE(t->MaybeAutoDelete());
  EXPECT_TRUE(Alive(t, th));
  m[kMany - 1]->DeleteReference(0);
  EXPECT_FALSE(Alive(t, th)) << "only weak dependents were left";
}

// The first dependents of a long list leave, the only real ones among them,
// and undo puts them back in front: the target must still see them as real
// when another one leaves after that, and go only when the last real one does.
TEST_F(RefsTest, RealDependentsPutBackInFrontOfALongListKeepTheTarget) {
  TestObj* t = Make();
  const AnimHandle th = H(t);
  const std::vector<TestObj*> m = MakersOf(t, [&] { return Make(1); });
  for (int i = 3; i < kMany; ++i) m[static_cast<std::size_t>(i)]->weakTo.insert(t);

  theHold.Begin();
  m[0]->DeleteReference(0);
  m[1]->DeleteReference(0);
  theHold.Accept(L"Drop the first");
  ASSERT_TRUE(Alive(t, th)) << "m2 is real";
  ASSERT_TRUE(theHold.Undo());
  auto deps = t->Dependents();
  deps.resize(3);
  EXPECT_EQ(deps, (std::vector<ReferenceMaker*>{m[0], m[1], m[2]}));
  theHold.ClearUndoBuffer();

  m[2]->DeleteReference(0);
  EXPECT_TRUE(Alive(t, th)) << "m0 and m1 are back and real";
  m[0]->DeleteReference(0);
  EXPECT_TRUE(Alive(t, th)) << "m1 is real";
  m[1]->DeleteReference(0);
  EXPECT_FALSE(Alive(t, th)) << "only weak dependents were left";
}

// Whether a reference would close a loop is answered alike however many
// targets the walk meets: a loop at the end of a long chain, or behind a wide
// fan whose branches share a target, is refused; sharing alone is no loop.
TEST_F(RefsTest, ALoopBehindManyTargetsIsStillRefused) {
  std::vector<TestObj*> chain;
  for (int i = 0; i < kMany; ++i) chain.push_back(Make(1));
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) ASSERT_EQ(chain[i]->ReplaceReference(0, chain[i + 1]), REF_SUCCEED);
  EXPECT_EQ(chain.back()->ReplaceReference(0, chain.front()), REF_FAIL);
  EXPECT_EQ(chain.back()->refs[0], nullptr);

  TestObj* root = Make(kMany);
  TestObj* shared = Make(1);
  for (int i = 0; i < kMany; ++i) {
    TestObj* branch = Make(1);
    ASSERT_EQ(branch->ReplaceReference(0, shared), REF_SUCCEED);
    ASSERT_EQ(root->ReplaceReference(i, branch), REF_SUCCEED);
  }
  EXPECT_EQ(shared->ReplaceReference(0, root), REF_FAIL);
  EXPECT_EQ(shared->ReplaceReference(0, chain.front()), REF_SUCCEED) << "the chain leads nowhere near the fan";
  EXPECT_TRUE(root->LeadsTo(chain.back())) << "through a branch, the shared target and the whole chain";
  EXPECT_FALSE(chain[kMany / 2]->LeadsTo(root));
  EXPECT_EQ(chain.back()->ReplaceReference(0, root), REF_FAIL);
  EXPECT_EQ(chain.back()->refs[0], nullptr);
  ExpectLinksConsistent();
}

// Undo puts each dropped dependent back at its place among the others, found
// through counts the long list keeps of its live entries. Those counts must
// follow every change: drops from the front (each put back before the one put
// back last), from the back, scattered, and made by a handler in the middle
// of a broadcast, in holds undone, redone and undone again one after the
// other, so that each undo meets the holes and moved entries the others left.
TEST_F(RefsTest, ManyDependentsPutBackByUndoLandWhereTheyWere) {
  constexpr int kLots = 400;
  TestObj* t = Make();
  t->SetAFlag(A_LOCK_TARGET);
  const std::vector<TestObj*> m = MakersOf(t, [&] { return Make(1); }, kLots);
  const auto makers = [&] { return MakersAmong(t, m); };
  const auto drop = [&](const wchar_t* name, const std::vector<int>& which) {
    theHold.Begin();
    for (int i : which) m[static_cast<std::size_t>(i)]->DeleteReference(0);
    theHold.Accept(name);
  };
  std::vector<int> front, back, scattered;
  for (int i = 0; i < 150; ++i) front.push_back(i);
  for (int i = kLots - 1; i >= 300; --i) back.push_back(i);
  for (int step = 0; step < kLots; ++step) {
    const int i = (step * 113) % kLots;
    if (i >= 150 && i < 300 && i % 3 != 0) scattered.push_back(i);
  }

  std::vector<std::vector<ReferenceMaker*>> states{makers()};
  drop(L"Front", front);
  states.push_back(makers());
  drop(L"Back", back);
  states.push_back(makers());
  drop(L"Scattered", scattered);
  states.push_back(makers());
  // A handler drops the makers left before and after it while the target
  // tells them all.
  m[210]->onMessage = [&](RefMessage message, RefTargetHandle, PartID&) {
    if (message != REFMSG_CHANGE) return;
    for (int i : {150, 153, 207, 213, 297}) m[static_cast<std::size_t>(i)]->DeleteReference(0);
  };
  theHold.Begin();
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  theHold.Accept(L"During a broadcast");
  m[210]->onMessage = nullptr;
  states.push_back(makers());
  ASSERT_EQ(states.back().size(), 45u);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (std::size_t undone = 1; undone < states.size(); ++undone) {
      ASSERT_TRUE(theHold.Undo());
      EXPECT_EQ(makers(), states[states.size() - 1 - undone]) << undone << " holds undone";
    }
    for (std::size_t redone = 1; redone < states.size(); ++redone) {
      ASSERT_TRUE(theHold.Redo());
      EXPECT_EQ(makers(), states[redone]) << redone << " holds redone";
    }
  }
  // Each maker back in the list is told once, in the list's order.
  for (std::size_t undone = 1; undone < states.size(); ++undone) ASSERT_TRUE(theHold.Undo());
  std::vector<ReferenceMaker*> told;
  for (TestObj* maker : m)
    maker->onMessage = [&told, maker](RefMessage message, RefTargetHandle, PartID&) {
      if (message == REFMSG_CHANGE) told.push_back(maker);
    };
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(told, states.front());
  ExpectLinksConsistent();
}

// Nodes deleted in the order they were made leave their layer's list holes
// at its front, which are dropped without the entries learning new places.
// Dropping past half of the list, outside a hold and in one, with a maker
// joining in between, must keep membership, order, who a broadcast tells and
// where undo puts an entry back, through undo and redo of every step.
TEST_F(RefsTest, ManyDependentsDroppedInTheOrderTheyCameKeepTheirPlaces) {
  constexpr int kLots = 300;
  TestObj* t = Make();
  t->SetAFlag(A_LOCK_TARGET);
  const std::vector<TestObj*> m = MakersOf(t, [&] { return Make(1); }, kLots);
  const auto makers = [&] { return MakersAmong(t, m); };
  const auto expectState = [&](const std::vector<ReferenceMaker*>& state, const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(makers(), state);
    for (TestObj* maker : m)
      EXPECT_EQ(t->IsDependent(maker), std::find(state.begin(), state.end(), maker) != state.end());
    std::vector<ReferenceMaker*> told;
    for (TestObj* maker : m)
      maker->onMessage = [&told, maker](RefMessage message, RefTargetHandle, PartID&) {
        if (message == REFMSG_CHANGE) told.push_back(maker);
      };
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    for (TestObj* maker : m) maker->onMessage = nullptr;
    EXPECT_EQ(told, state);
  };

  for (int i = 0; i < 180; ++i) m[static_cast<std::size_t>(i)]->DeleteReference(0);
  std::vector<std::vector<ReferenceMaker*>> states{makers()};
  expectState(states.back(), "after the drops outside a hold");
  theHold.Begin();
  m[3]->ReplaceReference(0, t);
  theHold.Accept(L"Again");
  states.push_back(makers());
  theHold.Begin();
  for (int i = 180; i < 260; ++i) m[static_cast<std::size_t>(i)]->DeleteReference(0);
  m[280]->DeleteReference(0);
  theHold.Accept(L"Drops");
  states.push_back(makers());
  ASSERT_EQ(states.back().size(), 40u);
  expectState(states.back(), "after the drops in a hold");

  for (int round = 0; round < 2; ++round) {
    for (std::size_t undone = 1; undone < states.size(); ++undone) {
      ASSERT_TRUE(theHold.Undo());
      expectState(states[states.size() - 1 - undone], std::to_string(undone) + " undone, round " + std::to_string(round));
    }
    for (std::size_t redone = 1; redone < states.size(); ++redone) {
      ASSERT_TRUE(theHold.Redo());
      expectState(states[redone], std::to_string(redone) + " redone, round " + std::to_string(round));
    }
  }
  theHold.ClearUndoBuffer();
  for (int i = 260; i < kLots; ++i) m[static_cast<std::size_t>(i)]->DeleteReference(0);
  expectState({m[3]}, "all but one dropped");
  ExpectLinksConsistent();
}

} // namespace
