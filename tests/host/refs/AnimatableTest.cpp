// Animatable: handles, the live list, owned properties and the answers of the
// base class; and cloning through a DefaultRemapDir.
#include "RefTestObjects.h"

namespace {

TEST_F(RefsTest, HandlesAreNeverReusedAndFindNothingOnceDeleted) {
  TestObj* a = Make();
  const AnimHandle ha = H(a);
  a->DeleteThis();
  EXPECT_EQ(Animatable::GetAnimByHandle(ha), nullptr);
  TestObj* b = Make();
  EXPECT_GT(H(b), ha);
  EXPECT_EQ(Animatable::GetAnimByHandle(H(b)), b);
  EXPECT_EQ(Animatable::GetHandleByAnim(nullptr), 0u);
  EXPECT_EQ(Animatable::GetAnimByHandle(0), nullptr);
}

TEST_F(RefsTest, EnumerateAllVisitsLiveAnimatablesInCreationOrder) {
  TestObj* a = Make();
  TestObj* b = Make();
  TestObj* c = Make();
  b->DeleteThis();
  std::vector<Animatable*> seen;
  Animatable::EnumerateAll([&](Animatable* anim) {
    if (anim == a || anim == c) seen.push_back(anim);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<Animatable*>{a, c}));

  int visited = 0;
  Animatable::EnumerateAll([&](Animatable* anim) {
    ++visited;
    if (anim == a) c->DeleteThis(); // deleted ahead of the walk: skipped
    return anim != c;
  });
  int live = 0;
  Animatable::EnumerateAll([&](Animatable*) { return ++live, true; });
  EXPECT_EQ(visited, live) << "every live animatable was visited and c was not";
}

TEST_F(RefsTest, EnumerateAllKeepsItsPlaceWhenMostAnimatablesGoDuringTheWalk) {
  // Freeing most of many animatables mid-walk squeezes the creation-order
  // list under the walk; the walk still visits each live one once, in order,
  // and one made mid-walk comes last.
  constexpr std::size_t kMade = 4000;
  constexpr std::size_t kTurn = kMade / 2;
  std::vector<TestObj*> made;
  for (std::size_t i = 0; i < kMade; ++i) made.push_back(Make());
  const std::vector<std::size_t> kept{kTurn + 7, kMade - 1};
  const AnimHandle first = H(made.front());
  const AnimHandle turn = H(made[kTurn]);
  const AnimHandle freed = H(made[kTurn + 1]);
  std::vector<AnimHandle> expected;
  for (std::size_t i = 0; i <= kTurn; ++i) expected.push_back(H(made[i]));
  for (std::size_t i : kept) expected.push_back(H(made[i]));

  std::vector<AnimHandle> seen;
  Animatable::EnumerateAll([&](Animatable* anim) {
    const AnimHandle h = H(anim);
    if (h < first) return true;
    seen.push_back(h);
    if (h == turn) {
      // Visited ones go too, so the kept ones move within the list.
      for (std::size_t i = 0; i < kMade; ++i)
        if (i != kTurn && std::find(kept.begin(), kept.end(), i) == kept.end()) made[i]->DeleteThis();
      expected.push_back(H(Make()));
    }
    return true;
  });
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Animatable::GetAnimByHandle(freed), nullptr);
  for (std::size_t i : kept) EXPECT_EQ(Animatable::GetAnimByHandle(H(made[i])), made[i]);
}

TEST_F(RefsTest, LookupsAndTheWalkHoldAcrossLongRunsOfFreedHandles) {
  // Long runs of handles freed at once, the last one made among them, then
  // new animatables made right after the emptied run, and the walk's own
  // animatable freed under it: every handle finds its animatable or nothing,
  // and the walk keeps creation order.
  constexpr std::size_t kMade = 5000;
  const std::vector<std::size_t> kept{0, 1777, 3001};
  std::vector<TestObj*> made;
  std::vector<AnimHandle> handles;
  for (std::size_t i = 0; i < kMade; ++i) {
    made.push_back(Make());
    handles.push_back(H(made.back()));
  }
  for (std::size_t i = 0; i < kMade; ++i)
    if (std::find(kept.begin(), kept.end(), i) == kept.end()) made[i]->DeleteThis();
  TestObj* late = Make();
  ASSERT_EQ(H(late), handles.back() + 1) << "made right after the freed run";
  for (std::size_t i = 0; i < kMade; ++i) {
    const bool live = std::find(kept.begin(), kept.end(), i) != kept.end();
    ASSERT_EQ(Animatable::GetAnimByHandle(handles[i]), live ? made[i] : nullptr) << "made #" << i;
  }
  EXPECT_EQ(Animatable::GetAnimByHandle(H(late)), late);
  EXPECT_EQ(Animatable::GetAnimByHandle(H(late) + 1), nullptr) << "a handle not made yet";

  std::vector<Animatable*> seen;
  TestObj* during = nullptr;
  Animatable::EnumerateAll([&](Animatable* anim) {
    if (H(anim) < handles.front()) return true;
    seen.push_back(anim);
    // By handle: the animatable made below may take made[0]'s freed address.
    if (H(anim) == handles[0]) {
      made[0]->DeleteThis(); // the walk's own place goes
      made[1777]->DeleteThis();
      during = Make();
    }
    return true;
  });
  EXPECT_EQ(seen, (std::vector<Animatable*>{made[0], made[3001], late, during}));
}

class CountedProp : public AnimProperty {
public:
  CountedProp(DWORD id, int* deleted) : id_(id), deleted_(deleted) {}
  ~CountedProp() override { ++*deleted_; }
  DWORD ID() override { return id_; }

private:
  DWORD id_;
  int* deleted_;
};

TEST_F(RefsTest, PropertiesAreOwnedByTheirAnimatable) {
  int deleted = 0;
  TestObj* a = Make();
  auto* p1 = new CountedProp(1, &deleted);
  a->AddAProp(p1);
  a->AddAProp(new CountedProp(2, &deleted));
  EXPECT_EQ(a->GetAProp(1), p1);
  EXPECT_EQ(a->GetAProp(3), nullptr);
  EXPECT_TRUE(a->DeleteAProp(1));
  EXPECT_FALSE(a->DeleteAProp(1));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(a->NumAProps(), 1);
  a->DeleteThis();
  EXPECT_EQ(deleted, 2);
}

TEST_F(RefsTest, RemoveAPropTakesEveryEntryOffWithoutDeletingIt) {
  // Lists as letters: 'm' the property taken off, 'x' and 'y' others.
  struct Case {
    const char* before;
    bool found;
    const char* after;
  } const cases[] = {
      {"", false, ""},       {"x", false, "x"},    {"m", true, ""},       {"xm", true, "x"},
      {"mx", true, "x"},     {"xmy", true, "xy"},  {"mxm", true, "x"},    {"xmym", true, "xy"},
  };
  int deleted = 0;
  int others = 0;
  CountedProp mark(9, &deleted);
  for (const Case& c : cases) {
    TestObj* a = Make();
    std::vector<AnimProperty*> props;
    std::vector<DWORD> kept;
    for (const char* at = c.before; *at; ++at) {
      if (*at == 'm') {
        a->AddAProp(&mark);
        continue;
      }
      props.push_back(new CountedProp(static_cast<DWORD>(*at), &deleted));
      a->AddAProp(props.back());
    }
    for (const char* at = c.after; *at; ++at) kept.push_back(static_cast<DWORD>(*at));
    EXPECT_EQ(a->RemoveAProp(&mark), c.found) << c.before;
    std::vector<DWORD> left;
    for (AnimProperty* prop : props)
      if (a->GetAProp(prop->ID()) == prop) left.push_back(prop->ID());
    EXPECT_EQ(a->NumAProps(), static_cast<int>(kept.size())) << c.before;
    EXPECT_EQ(left, kept) << c.before;
    EXPECT_EQ(a->GetAProp(9), nullptr) << c.before;
    a->DeleteThis();
    others += static_cast<int>(props.size());
  }
  EXPECT_EQ(deleted, others) << "the property taken off is never deleted";
}

TEST_F(RefsTest, BaseAnswers) {
  TestObj* a = Make();
  EXPECT_EQ(a->GetInterface(ULONG(7)), nullptr);
  EXPECT_EQ(a->GetInterface(Interface_ID(1, 2)), nullptr);
  EXPECT_EQ(a->SubAnimName(0), MSTR());
  DefaultRemapDir remap;
  EXPECT_EQ(a->Clone(remap), nullptr) << "a class without Clone cannot be copied";
}

// A target with one slot that clones what it references through the remap.
class Cloneable : public TestObj {
public:
  explicit Cloneable(std::vector<AnimHandle>* made) : TestObj(2), made_(made) {}
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new Cloneable(made_);
    made_->push_back(GetHandleByAnim(copy));
    remap.AddEntry(this, copy);
    for (int i = 0; i < NumRefs(); ++i) copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
    BaseClone(this, copy, remap);
    return copy;
  }

private:
  std::vector<AnimHandle>* made_;
};

TEST_F(RefsTest, CloneRefCopiesEachOriginalOnceAndRunsPostPatchLast) {
  // top references shared twice; shared references a leaf.
  auto* top = new Cloneable(&made_);
  auto* shared = new Cloneable(&made_);
  auto* leaf = new Cloneable(&made_);
  made_.push_back(H(top));
  made_.push_back(H(shared));
  made_.push_back(H(leaf));
  top->ReplaceReference(0, shared);
  top->ReplaceReference(1, shared);
  shared->ReplaceReference(0, leaf);
  ReferenceTarget* copy = nullptr;
  bool patched = false;
  {
    DefaultRemapDir remap;
    remap.AddPostPatchProc([&] { patched = true; });
    copy = remap.CloneRef(top);
    EXPECT_EQ(remap.CloneRef(top), copy);
    EXPECT_FALSE(patched);
  }
  EXPECT_TRUE(patched);
  auto* c = static_cast<Cloneable*>(copy);
  ASSERT_NE(c->refs[0], nullptr);
  EXPECT_NE(c->refs[0], shared);
  EXPECT_EQ(c->refs[0], c->refs[1]);
  ASSERT_NE(static_cast<Cloneable*>(c->refs[0])->refs[0], nullptr);
  EXPECT_NE(static_cast<Cloneable*>(c->refs[0])->refs[0], leaf);
}

} // namespace
