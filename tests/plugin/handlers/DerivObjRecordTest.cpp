// The record of a modifier stack that an object holds (an operand): it keeps
// the stack's shape, learns switches, renames and count changes, and after a
// reload puts the local stack back into the holder's slot unless a kept scene
// node uses the fresh one.
#include "plugin/noderef/ModifierRecordsFixture.h"

#include "handlers/objects/RefAnimDerivObj.h"
#include "host/support/TestAnimatables.h"
#include "objects/ValueModifier.h"

namespace {

Modifier* Mod(const MCHAR* name) {
  auto* mod = new ValueModifier(ValueModifier::Kind::PlainValue);
  mod->SetName(name);
  return mod;
}

// Two nested stacks: the outer one with 2 modifiers over the inner one with 3.
IDerivedObject* NestedStack() {
  IDerivedObject* inner = CreateDerivedObject(new BoxObject);
  inner->AddModifier(Mod(L"I3"));
  inner->AddModifier(Mod(L"I2"));
  inner->AddModifier(Mod(L"I1"));
  IDerivedObject* outer = CreateDerivedObject(inner);
  outer->AddModifier(Mod(L"O2"));
  outer->AddModifier(Mod(L"O1"));
  return outer;
}

// An object that holds a stack as its one reference (an operand).
TestObject* Holder(IDerivedObject* stack) {
  auto* holder = new TestObject;
  holder->SetSuperClass(GEOMOBJECT_CLASS_ID).SetClass(Class_ID(0x48537401, 0x7702)).SetRef(0, stack);
  return holder;
}

TEST_F(ModifierRecordsFixture, AStackRecordKeepsTheNestedShapeAndLearnsItsChanges) {
  struct Row {
    const char* name;
    std::function<void(IDerivedObject*)> edit;
    bool marks;
  };
  const Row rows[] = {
      {"switched off in the viewports", [](IDerivedObject* s) { s->GetModifier(1)->DisableModInViews(); }, true},
      {"switched off and back", [](IDerivedObject* s) {
         DisableRefMsgs();
         s->GetModifier(0)->DisableMod();
         s->GetModifier(0)->EnableMod();
         EnableRefMsgs();
         s->GetModifier(0)->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
       }, false},
      {"inner modifier renamed",
       [](IDerivedObject* s) { static_cast<IDerivedObject*>(s->GetObjRef())->GetModifier(2)->SetName(L"Other"); }, true},
      {"modifier added", [](IDerivedObject* s) { s->AddModifier(Mod(L"New")); }, true},
      {"value changed", [](IDerivedObject* s) { static_cast<ValueModifier*>(s->GetModifier(0))->SetValue(3.0f); }, false},
  };
  for (const Row& row : rows) {
    IDerivedObject* stack = NestedStack();
    TestObject* holder = Holder(stack);
    auto* record = new RefAnimDerivObj;
    record->SetAnim(stack);
    EXPECT_EQ(record->GetTotalMods(), 5);
    EXPECT_EQ(record->GetNestedCount(), 1);
    const std::vector<MSTR> names{L"O1", L"O2", L"I1", L"I2", L"I3"};
    EXPECT_EQ(record->GetModNames(), names);
    EXPECT_EQ(record->GetModToggles(), std::vector<BYTE>(5, 7));

    row.edit(stack);
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.marks) << row.name;
    record->MaybeAutoDelete();
    holder->MaybeAutoDelete();
  }
}

TEST_F(ModifierRecordsFixture, StackRecordInfoEndsWithTheToggleBytes) {
  IDerivedObject* stack = CreateDerivedObject(new BoxObject);
  Modifier* low = Mod(L"Low");
  low->DisableModInViews();
  low->DisableModInRender();
  stack->AddModifier(low);
  stack->AddModifier(Mod(L"High"));
  TestObject* holder = Holder(stack);
  auto* record = new RefAnimDerivObj;
  record->SetAnim(stack);
  MSTR text;
  record->GetInfo(text);
  const std::wstring info = text.data();
  EXPECT_NE(info.find(L"\nNumMods: 2\nNumNestedDerivObj: 0\nModNames: High, Low, \nModToggles: 7, 1, "), std::wstring::npos)
      << WStr(text.data()).ToUTF8();
  record->MaybeAutoDelete();
  holder->MaybeAutoDelete();
}

} // namespace
