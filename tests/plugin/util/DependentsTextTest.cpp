// Descriptions of objects and their dependents as error reports print them.
#include "util/DependentsText.h"

#include "refs/ReferenceTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A reference target whose class name, IDs and number of reference slots are set by the test.
// Slots start null and are filled through ReplaceReference, which also makes the Thing a dependent
// of its target; that link is what the text under test follows.
class Thing : public ReferenceTarget {
public:
  Thing(const wchar_t* name, SClass_ID sc, Class_ID id, int slots = 0)
      : name_(name), sc_(sc), id_(id), refs_(static_cast<std::size_t>(slots), nullptr) {}
  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return id_; }
  void GetClassName(MSTR& s, bool) override {
    // Only the class name fails; IDs and references still answer, so the error arises while the
    // text is being built.
    if (throws) throw std::runtime_error("class name unavailable");
    s = name_;
  }
  int NumRefs() override { return static_cast<int>(refs_.size()); }
  // No range check: i must be below NumRefs().
  RefTargetHandle GetReference(int i) override { return refs_[static_cast<std::size_t>(i)]; }
  void SetReference(int i, RefTargetHandle t) override { refs_[static_cast<std::size_t>(i)] = t; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  // The test owns its objects: dropping the last reference frees none.
  BOOL CanAutoDelete() override { return FALSE; }
  bool throws = false;

private:
  const wchar_t* name_;
  SClass_ID sc_;
  Class_ID id_;
  std::vector<RefTargetHandle> refs_;
};

// The expected description of one object, without a line end. The number in brackets is the low 32
// bits of the address read as a signed int, so it can be negative. IDs are decimal: superclass
// 0x810 with class 5, 6 gives SuperClassID:2064 ClassID:(5,6).
std::wstring Head(Thing* t, const wchar_t* name, long sc, long a, long b) {
  const int identity = static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(t)));
  return std::wstring(name) + L"(" + std::to_wstring(identity) + L") SuperClassID:" + std::to_wstring(sc) +
         L" ClassID:(" + std::to_wstring(a) + L"," + std::to_wstring(b) + L")";
}

class DependentsTextTest : public ::testing::Test {
protected:
  // The fixture keeps ownership; the pointer returned is valid until TearDown.
  Thing* Make(const wchar_t* name, SClass_ID sc, Class_ID id, int slots = 0) {
    made_.push_back(new Thing(name, sc, id, slots));
    return made_.back();
  }
  void TearDown() override {
    // Every reference is dropped before the first delete, so no object is destroyed while another
    // still refers to it.
    for (Thing* t : made_) t->DeleteAllRefsFromMe();
    for (Thing* t : made_) delete t;
  }
  std::vector<Thing*> made_;
};

TEST_F(DependentsTextTest, NullAndPlainObject) {
  EXPECT_EQ(GetDependentsText(nullptr).str(), L"NULL");
  // Words above 0x7FFFFFFF print as negative numbers.
  Thing* ctrl = Make(L"Bezier Float", 0x9003, Class_ID(0x2007, 0x8663DFA6));
  // 0x8663DFA6 prints as -2040275034. A plain object like this one gets its head line and no
  // dependents list.
  EXPECT_EQ(GetDependentsText(ctrl).str(), Head(ctrl, L"Bezier Float", 36867, 0x2007, static_cast<int>(0x8663DFA6u)));
}

TEST_F(DependentsTextTest, ParameterBlockListsItsDependentsButNotRecords) {
  Thing* block = Make(L"Parameters", 0x82, Class_ID(1, 2));
  // Superclass 0x82 gets the list even when nothing depends on it: the opening line is followed
  // directly by the closing bracket.
  EXPECT_EQ(GetDependentsText(block).str(), Head(block, L"Parameters", 130, 1, 2) + L"\n<Dependents:\n>");

  // Refers to the block like the other two, but must be missing from the text because of its
  // superclass ID.
  Thing* record = Make(L"RefAnim", 0x8663DFA8, Class_ID(0x10001, 0), 1);
  Thing* owner = Make(L"Bend", 0x810, Class_ID(5, 6), 1);
  // A block inside a block is described with its own dependents.
  Thing* outer = Make(L"Outer", 0x82, Class_ID(7, 8), 1);
  ASSERT_EQ(record->ReplaceReference(0, block), REF_SUCCEED);
  ASSERT_EQ(owner->ReplaceReference(0, block), REF_SUCCEED);
  ASSERT_EQ(outer->ReplaceReference(0, block), REF_SUCCEED);

  // Owner has one line, while outer, a block itself, brings its own empty list, closed before the
  // list around it. The record leaves no blank line.
  EXPECT_EQ(GetDependentsText(block).str(), Head(block, L"Parameters", 130, 1, 2) + L"\n<Dependents:\n" +
                                                Head(owner, L"Bend", 2064, 5, 6) + L"\n" +
                                                Head(outer, L"Outer", 130, 7, 8) + L"\n<Dependents:\n>" + L"\n>");
}

TEST_F(DependentsTextTest, ReportedUserClassNamesTwoMakersThatUseIt) {
  // Its superclass is not 0x82; this pair of class IDs is what earns it a dependents list.
  Thing* used = Make(L"Used", 0x100, Class_ID(0x402C7C2D, 0x0F9C3C6D));
  Thing* first = Make(L"First", 0x200, Class_ID(1, 0), 1);
  Thing* second = Make(L"Second", 0x200, Class_ID(2, 0), 1);
  Thing* third = Make(L"Third", 0x200, Class_ID(3, 0), 1);
  // All three refer to the object, but the text below stops after first and second, so third shows
  // that the list ends at two.
  for (Thing* user : {first, second, third}) ASSERT_EQ(user->ReplaceReference(0, used), REF_SUCCEED);

  EXPECT_EQ(GetDependentsText(used).str(), Head(used, L"Used", 256, 0x402C7C2D, 0x0F9C3C6D) + L"\n<Dependents:\n" +
                                               Head(first, L"First", 512, 1, 0) + L"\n" +
                                               Head(second, L"Second", 512, 2, 0) + L"\n>");
}

TEST_F(DependentsTextTest, AnyFailureGivesTheFixedText) {
  Thing* block = Make(L"Parameters", 0x82, Class_ID(1, 2));
  Thing* owner = Make(L"Broken", 0x810, Class_ID(5, 6), 1);
  ASSERT_EQ(owner->ReplaceReference(0, block), REF_SUCCEED);
  // Set after the references are in place. The block's own head line could still be written, so a
  // partial text would be possible; the test demands the fixed one instead.
  owner->throws = true;
  // A failure deep in the recursion replaces the whole text.
  EXPECT_EQ(GetDependentsText(block).str(), L"Unable To Retrieve Data");
}

} // namespace
