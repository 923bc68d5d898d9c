// The modifier-stack built-ins of scripts: instances that share a node's
// stack, the cloth modifier, and collapsing a stack into its base object.
#include "ObjectSceneFixture.h"
#include "objects/ClothModifier.h"
#include "objects/IDerivedObject.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

namespace {

// Scripts do the work here, and their results are mostly compared in printed form, so one string
// covers both the kind of a value and its contents.
class ModifierScriptTest : public ObjectSceneTest {
protected:
  static ScriptValue Run(const wchar_t* script) { return ScriptEngine::Run(script); }
  static std::wstring Printed(const wchar_t* script) { return Run(script).Repr(); }
};

TEST_F(ModifierScriptTest, InstancesShareTheStackAndACollapseLeavesACopyOfTheBase) {
  // The cloth is added through the instance, below the bend, to show later that the first node
  // sees it too.
  Run(L"b = box name:\"Crate\"\n"
      L"addModifier b (bend name:\"Shared\")\n"
      L"t = instance b\n"
      L"addModifier t (cloth name:\"Sim\") before:1");
  INode* crate = ip->GetINodeByName(L"Crate");
  INode* twin = ip->GetINodeByName(L"Crate001");
  ASSERT_NE(twin, nullptr) << "the instance is named after the node, made unique";
  EXPECT_EQ(crate->GetObjectRef(), twin->GetObjectRef()) << "one stack for both";
  EXPECT_EQ(Printed(L"for m in $Crate.modifiers collect m.name"), L"#(\"Shared\", \"Sim\")");
  EXPECT_EQ(twin->GetNodeTM(0), crate->GetNodeTM(0));
  auto* level = dynamic_cast<IDerivedObject*>(crate->GetObjectRef());
  ASSERT_NE(level, nullptr);
  // The API counts modifiers from 0 and scripts from 1: GetModifier(1) is the cloth, while
  // modifiers[1] below is the bend.
  EXPECT_EQ(level->GetModifier(1)->ClassID(), CLOTH_MODIFIER_CLASS_ID);
  Run(L"$Crate001.modifiers[1].enabled = false");
  EXPECT_EQ(Printed(L"$Crate.modifiers[1].enabled"), L"false");

  // Read before the collapse for comparison. The stack outlives it because the instance still
  // refers to it.
  Object* base = level->GetObjRef();
  EXPECT_EQ(Printed(L"collapseStack $Crate"), L"true");
  Object* collapsed = crate->GetObjectRef();
  ASSERT_NE(collapsed, nullptr);
  EXPECT_NE(collapsed, base) << "a copy of the base object";
  EXPECT_EQ(collapsed->ClassID(), base->ClassID());
  EXPECT_EQ(twin->GetObjectRef(), level) << "the instance keeps the stack";
  EXPECT_EQ(Printed(L"$Crate.modifiers.count"), L"0");
  EXPECT_EQ(Printed(L"collapseStack $Crate"), L"false") << "nothing left to collapse";
  // A number is no node and a modifier cannot be instanced, so both raise an error, unlike the
  // plain false for an empty stack.
  EXPECT_THROW(Run(L"collapseStack 3"), ScriptError);
  EXPECT_THROW(Run(L"instance (bend())"), ScriptError);
}

} // namespace
