// The class directory's lookups and its refusal of a second class with the
// same identity.
#include "plugins/ClassDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Registers descriptors that differ in superclass, Class_ID, names and base class, then checks
// which pointer each lookup of the directory answers. Superclass and Class_ID together form the
// identity, so one Class_ID may serve two superclasses. The descriptors create no objects, because
// the lookups are judged by descriptor address alone.
class NamedClassDesc : public ClassDesc2 {
public:
  NamedClassDesc(const MCHAR* name, const MCHAR* internal, SClass_ID sid, Class_ID id)
      : name_(name), internal_(internal), sid_(sid), id_(id) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return internal_; }
  SClass_ID SuperClassID() override { return sid_; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Test"; }

private:
  // The pointers are kept without copying the text, so the names must outlive the descriptor; the
  // tests pass literals.
  const MCHAR* name_;
  const MCHAR* internal_;
  SClass_ID sid_;
  Class_ID id_;
};

TEST(ClassDirectory, FindsByIdentityAndByNameAndKeepsTheFirstOfTwoEqualIdentities) {
  ClassDirectory dir;
  NamedClassDesc box(L"Box Shape", L"BoxShape", 0x10, Class_ID(1, 2));
  NamedClassDesc boxHelper(L"Box Helper", nullptr, 0x50, Class_ID(1, 2));
  NamedClassDesc impostor(L"Impostor", L"Impostor", 0x10, Class_ID(1, 2));
  std::wstring whyNot;

  ASSERT_TRUE(dir.AddClass(&box, whyNot));
  ASSERT_TRUE(dir.AddClass(&boxHelper, whyNot)); // same Class_ID, other superclass
  EXPECT_FALSE(dir.AddClass(&impostor, whyNot));
  // The message names the refused class, its identity and the class that holds it already.
  EXPECT_EQ(whyNot, L"class Impostor (0x00000001, 0x00000002) of superclass 0x10 is already registered by Box Shape");
  EXPECT_FALSE(dir.AddClass(nullptr, whyNot));

  // Neither the refused duplicate nor the null descriptor is counted.
  EXPECT_EQ(dir.Count(), 2);
  EXPECT_EQ(dir.FindClass(0x10, Class_ID(1, 2)), &box);
  EXPECT_EQ(dir.FindClass(0x50, Class_ID(1, 2)), &boxHelper);
  EXPECT_EQ(dir.FindClass(0x10, Class_ID(1, 3)), nullptr);
  EXPECT_EQ(dir.FindClassByName(L"Box Shape"), &box);
  // Either the class name or the internal name finds a class, and upper and lower case must match.
  EXPECT_EQ(dir.FindClassByName(L"BoxShape"), &box);
  EXPECT_EQ(dir.FindClassByName(L"boxshape"), nullptr);
  EXPECT_EQ(dir.FindClassByName(L"Impostor"), nullptr);
}

// A plain descriptor, one that describes no parameters.
class PlainClassDesc : public ClassDesc {
public:
  explicit PlainClassDesc(Class_ID id) : id_(id) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return L"Plain"; }
  const MCHAR* NonLocalizedClassName() override { return L"Plain"; }
  SClass_ID SuperClassID() override { return 0x10; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Test"; }

private:
  Class_ID id_;
};

// The table grows as classes come: every class added before a growth is
// found after it, and only a ClassDesc2 is answered as one.
TEST(ClassDirectory, FindsEveryClassAcrossGrowthAndTellsParameterDescribersApart) {
  ClassDirectory dir;
  // The directory is given the address of each descriptor, which stays put when this vector grows
  // and moves its owning pointers.
  std::vector<std::unique_ptr<ClassDesc>> descs;
  std::wstring whyNot;
  constexpr int kClasses = 1000;
  for (int i = 0; i < kClasses; ++i) {
    // The first half alone makes each identity unique; the second cycles through 0, 1 and 2, so i
    // = 5 gives (5, 2).
    const Class_ID id(static_cast<ULONG>(i), static_cast<ULONG>(i % 3));
    // Odd numbers get a ClassDesc2 and even ones a plain ClassDesc, so both kinds are spread over
    // every stage of growth.
    if (i % 2) descs.push_back(std::make_unique<NamedClassDesc>(L"Named", nullptr, 0x10, id));
    else descs.push_back(std::make_unique<PlainClassDesc>(id));
    ASSERT_TRUE(dir.AddClass(descs.back().get(), whyNot)) << whyNot;
  }
  for (int i = 0; i < kClasses; ++i) {
    const Class_ID id(static_cast<ULONG>(i), static_cast<ULONG>(i % 3));
    ClassDesc* cd = descs[static_cast<std::size_t>(i)].get();
    EXPECT_EQ(dir.FindClass(0x10, id), cd) << i;
    // The cast is reached for odd i only, where the descriptor really is a ClassDesc2. For even i
    // the class exists, yet the answer must be null.
    EXPECT_EQ(dir.FindClass2(0x10, id), i % 2 ? static_cast<ClassDesc2*>(cd) : nullptr) << i;
    // The right Class_ID under a superclass nobody registered must find nothing.
    EXPECT_EQ(dir.FindClass(0x11, id), nullptr) << i;
    EXPECT_EQ(dir.FindClass2(0x11, id), nullptr) << i;
  }
}

} // namespace
