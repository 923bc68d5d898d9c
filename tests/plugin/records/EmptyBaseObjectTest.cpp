// The placeholder geometric object and the descriptors of the three
// placeholder classes.
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "records/EmptyShape.h"

#include "entry/PluginEntry.h"
#include "entry/Resources.h"
#include "plugins/ModuleResources.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

// Checks the three placeholder classes from two sides: a directly built object answers host
// queries with fixed values and clones into a separate object, and each descriptor creates
// instances whose ids, class name and copy answer match a table row. The rows drive one
// parameterized test, whose fixture attaches the plug-in module before each case because the
// descriptor texts are loaded from it. Instances are heap objects and are given back through
// DeleteThis, not a plain delete.
TEST(EmptyBaseObject, IsAnInertGeometricObject) {
  auto* obj = new EmptyBaseObject();
  EXPECT_EQ(obj->ClassID(), EMPTY_BASE_OBJECT_CLASS_ID);
  EXPECT_EQ(obj->SuperClassID(), GEOMOBJECT_CLASS_ID);
  EXPECT_EQ(obj->Eval(0).obj, obj);
  MSTR name;
  obj->InitNodeName(name);
  EXPECT_EQ(name, MSTR(L"Object"));
  EXPECT_EQ(obj->IsRenderable(), 0);
  EXPECT_EQ(obj->HasUVW(), TRUE);
  // The setter must have no effect: the query still answers TRUE after mapping was switched off.
  obj->SetGenUVW(FALSE);
  EXPECT_EQ(obj->HasUVW(), TRUE);
  EXPECT_EQ(obj->GetCreateMouseCallBack(), nullptr);
  EXPECT_EQ(obj->NumRefs(), 0);
  EXPECT_EQ(obj->NumSubs(), 0);
  EXPECT_EQ(obj->NumParamBlocks(), 0);
  EXPECT_EQ(obj->GetParamBlock(0), nullptr);
  EXPECT_EQ(obj->CanCopyAnim(), FALSE);
  PartID part = PART_ALL;
  EXPECT_EQ(obj->NotifyRefChanged(FOREVER, nullptr, part, REFMSG_CHANGE, TRUE), REF_SUCCEED);

  DefaultRemapDir remap;
  ReferenceTarget* copy = obj->Clone(remap);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, obj);
  EXPECT_EQ(copy->ClassID(), EMPTY_BASE_OBJECT_CLASS_ID);
  copy->DeleteThis();
  obj->DeleteThis();
}

struct DescRow {
  ClassDesc2* (*getter)();
  const wchar_t* name;
  Class_ID classId;
  SClass_ID superClassId;
};

class PlaceholderClassDesc : public ::testing::TestWithParam<DescRow> {
protected:
  // Attached, so that string-table texts load.
  void SetUp() override { DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr); }
};

TEST_P(PlaceholderClassDesc, AnswersTheHost) {
  const DescRow& row = GetParam();
  ClassDesc2* desc = row.getter();
  ASSERT_NE(desc, nullptr);
  // A second call must give the same pointer, so the descriptor is one shared object and callers
  // may compare it by address.
  EXPECT_EQ(row.getter(), desc);
  EXPECT_EQ(desc->IsPublic(), 0);
  EXPECT_EQ(desc->ClassID(), row.classId);
  EXPECT_EQ(desc->SuperClassID(), row.superClassId);
  EXPECT_STREQ(desc->InternalName(), row.name);
  ASSERT_NE(desc->ClassName(), nullptr);
  // Wrapping in std::wstring compares characters; the null check above is fatal because a wstring
  // cannot be built from null.
  EXPECT_EQ(std::wstring(desc->ClassName()), row.name);
  EXPECT_EQ(std::wstring(desc->NonLocalizedClassName()), row.name);
  ASSERT_NE(desc->Category(), nullptr);
  EXPECT_EQ(std::wstring(desc->Category()), L"Kelvarons");
  EXPECT_EQ(desc->HInstance(), GetModuleInstance());
  EXPECT_NE(desc->HInstance(), nullptr);

  // Both values of the flag are tried, since the identity of the created object must not depend on
  // it.
  for (BOOL loading : {FALSE, TRUE}) {
    auto* made = static_cast<Animatable*>(desc->Create(loading));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassID(), row.classId);
    EXPECT_EQ(made->SuperClassID(), row.superClassId);
    EXPECT_EQ(made->CanCopyAnim(), FALSE);
    MSTR className;
    made->GetClassName(className);
    EXPECT_EQ(className, MSTR(row.name));
    made->DeleteThis();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceholderClassDesc,
    ::testing::Values(
        DescRow{GetEmptyBaseObjectDesc, L"EmptyBaseObject", EMPTY_BASE_OBJECT_CLASS_ID, 0x10},
        DescRow{GetEmptyControllerDesc, L"EmptyController", EMPTY_CONTROLLER_CLASS_ID, 0x9008},
        DescRow{GetEmptyShapeDesc, L"EmptyShape", EMPTY_SHAPE_CLASS_ID, 0x40}),
    [](const ::testing::TestParamInfo<DescRow>& info) { return std::string(info.param.name, info.param.name + wcslen(info.param.name)); });

// Runs without the fixture above, so the module is not attached by this test.
TEST(PlaceholderClassDesc, ControllerIsCreatedWithTheIdentity) {
  auto* ctrl = dynamic_cast<EmptyController*>(static_cast<Animatable*>(GetEmptyControllerDesc()->Create(FALSE)));
  ASSERT_NE(ctrl, nullptr);
  EXPECT_TRUE(ctrl->GetMatrix() == Matrix3());
  EXPECT_EQ(ctrl->GetMatrix().flags, MAT_IDENT);
  ctrl->DeleteThis();
}

} // namespace
