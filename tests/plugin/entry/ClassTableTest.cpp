// The 53 class descriptors as the host reads them, and the objects they make.
#include "ExpectedClassTable.h"
#include "LinkedPlugin.h"

#include "handlers/objects/RefAnimPFSource.h"
#include "handlers/objects/RefAnimPblock2.h"
#include "plugins/ClassDirectory.h"
#include "records/RefAnim.h"
#include "refs/Animatable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Attaches the linked plug-in, then walks its descriptors by index and compares each with the row
// at the same place in kExpectedClasses, so the order of the table is checked as well. An object
// is made from each descriptor, asked for its ids and, where the row has one, its kind code, then
// deleted. Two kinds whose code depends on how they are built are made directly instead. Text
// gives a null string a visible form, so a missing name fails a comparison instead of crashing it.
std::wstring Text(const MCHAR* s) { return s ? s : L"(null)"; }

class ClassTable : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test's body from running, so no test asks for descriptors
  // of a plug-in that isn't attached.
  void SetUp() override { ASSERT_TRUE(AttachLinkedPlugin()); }
};

TEST_F(ClassTable, EveryRowAnswersItsIdentityTextsAndCreatesAnObjectOfItsClass) {
  ASSERT_EQ(LibNumberClasses(), 53);
  std::set<ClassDesc*> seen;
  for (int i = 0; i < 53; ++i) {
    const ExpectedClass& row = kExpectedClasses[static_cast<std::size_t>(i)];
    SCOPED_TRACE(testing::Message() << "row " << i << " " << WStr(row.name).ToUTF8());
    ClassDesc* cd = LibClassDesc(i);
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(LibClassDesc(i), cd);
    // The insert fails if an earlier index gave the same descriptor, while the check before it
    // makes sure that one index keeps giving the same pointer.
    EXPECT_TRUE(seen.insert(cd).second);

    EXPECT_EQ(cd->ClassID(), Class_ID(row.classIdA, row.classIdB));
    EXPECT_EQ(cd->SuperClassID(), row.superClassId);
    EXPECT_EQ(cd->IsPublic(), 0);
    EXPECT_EQ(Text(cd->ClassName()), row.name);
    EXPECT_EQ(Text(cd->NonLocalizedClassName()), row.name);
    EXPECT_EQ(Text(cd->InternalName()), row.name);
    EXPECT_EQ(Text(cd->Category()), L"Kelvarons");
    EXPECT_EQ(cd->HInstance(), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetClassDirectory().FindClass(row.superClassId, Class_ID(row.classIdA, row.classIdB)), cd);

    auto* made = static_cast<Animatable*>(cd->Create(TRUE));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassID(), cd->ClassID());
    EXPECT_EQ(made->SuperClassID(), cd->SuperClassID());
    // The cast below is unchecked, so a row may have a nonzero code only if its class makes a
    // RefAnim.
    if (row.kindCode != 0) {
      auto* record = static_cast<RefAnim*>(made);
      EXPECT_EQ(record->KindCode(), row.kindCode);
      MSTR typeName;
      EXPECT_EQ(record->GetTypeName(typeName), row.name);
    }
    made->DeleteThis();
  }
}

TEST_F(ClassTable, IndexesOutsideTheTableAnswerNoDescriptor) {
  // The valid indexes are 0 to 52, so these are the first one past each end.
  EXPECT_EQ(LibClassDesc(53), nullptr);
  EXPECT_EQ(LibClassDesc(-1), nullptr);
}

TEST_F(ClassTable, KindsBuiltWithArgumentsReportTheCodeTheyAreMadeFor) {
  struct Case {
    int sourceKind;
    int code;
  };
  for (Case c : {Case{1, 0x30016}, Case{0, 0x30017}}) {
    auto record = std::make_unique<RefAnimPFSource>(c.sourceKind);
    EXPECT_EQ(record->KindCode(), c.code) << "source kind " << c.sourceKind;
  }

  struct Pblock2Case {
    BYTE mode;
    int holdOnOverride;
    int code;
  };
  // The switch matters for mode 0, which gives 0x230004 with it off and 0x30036 with it on; mode 1
  // gives 0x230029 either way. Mode 3 gives the same code as mode 0 with the switch off, even
  // though its switch is on.
  for (Pblock2Case c : {Pblock2Case{0, 0, 0x230004}, Pblock2Case{0, 1, 0x30036}, Pblock2Case{1, 0, 0x230029},
                        Pblock2Case{1, 1, 0x230029}, Pblock2Case{2, 0, 0x23002A}, Pblock2Case{3, 1, 0x230004}}) {
    auto record = std::make_unique<RefAnimPblock2>(c.mode);
    record->SetHoldOnOverride(c.holdOnOverride);
    EXPECT_EQ(record->KindCode(), c.code) << "mode " << int(c.mode) << " switch " << c.holdOnOverride;
    // The class id stays the same whatever the kind code, so the id alone can't tell these
    // variants apart.
    EXPECT_EQ(record->ClassID(), Class_ID(0x30004, 0));
  }
}

} // namespace
