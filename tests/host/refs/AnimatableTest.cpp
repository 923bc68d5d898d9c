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
