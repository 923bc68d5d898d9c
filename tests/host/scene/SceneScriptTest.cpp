// Scenes built by scripts: constructors with keyword parameters, modifier
// stacks through addModifier, deleteModifier and `modifiers`, the base
// object, parameters by name, custom attributes, $paths, selection, the undo
// contexts and the action manager's undo, and a scripted scene saved and
// opened again in an emptied scene.
#include "SceneFixture.h"
#include "host/support/TestFolder.h"
#include "objects/BendModifier.h"
#include "objects/CustAttribContainer.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/IDerivedObject.h"
#include "objects/SphereObject.h"
#include "script/Listener.h"
#include "script/ScriptEngine.h"

#include <filesystem>

namespace {

// Runs scripts against the fixture's scene, so a result can be checked twice: as the script prints
// it, and through the C++ objects behind it.
class SceneScriptTest : public SceneTest {
protected:
  void TearDown() override {
    // A test that saved nothing has no file here; remove then just returns false.
    std::filesystem::remove(file);
    SceneTest::TearDown();
  }
  static ScriptValue Run(const wchar_t* script) { return ScriptEngine::Run(script); }
  static std::wstring Printed(const wchar_t* script) { return Run(script).Repr(); }
  // Null while the node refers straight to its base object, and the derived object once a modifier
  // has been added.
  static IDerivedObject* StackOf(INode* node) { return dynamic_cast<IDerivedObject*>(node->GetObjectRef()); }

  // Named after the running test, so that no two tests of this fixture share a file.
  std::filesystem::path file =
      TestFolder() /
      ("kv_scene_script_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
};

TEST_F(SceneScriptTest, ConstructorsTakeNamesAndParametersByKeyword) {
  Run(L"b = box name:\"Crate\" height:20 width:5 pos:[1,2,3]");
  INode* crate = ip->GetINodeByName(L"Crate");
  ASSERT_NE(crate, nullptr);
  auto* box = dynamic_cast<BoxObject*>(crate->GetObjectRef());
  ASSERT_NE(box, nullptr);
  // Width 5 is x and height 20 is z; the 25 in y was not given and is the default.
  EXPECT_EQ(box->GetSize(), Point3(5.0f, 25.0f, 20.0f));
  EXPECT_EQ(crate->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(Printed(L"b"), L"$Crate");
  EXPECT_EQ(Printed(L"$crate.height"), L"20.0") << "paths ignore case";
  EXPECT_EQ(Printed(L"b.pos"), L"[1,2,3]");

  // Unnamed objects are named after their class, uniquely.
  Run(L"sphere(); sphere radius:4");
  // Script constructors number from 001 even when the plain name is free, whereas CreateObjectNode
  // names its first box just "Box".
  EXPECT_NE(ip->GetINodeByName(L"Sphere001"), nullptr);
  INode* second = ip->GetINodeByName(L"Sphere002");
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(second->GetObjectRef()->GetParamBlock(0)->GetFloat(SphereObject::kRadius), 4.0f);
  EXPECT_EQ(Printed(L"$'Sphere002'.segs"), L"32");

  Run(L"cylinder name:\"Pillar\" sides:6; circle name:\"Ring\" radius:3; point name:\"Pivot\" size:2");
  EXPECT_EQ(Printed(L"$Pillar.sides"), L"6");
  EXPECT_EQ(Printed(L"$Ring.radius"), L"3.0");
  EXPECT_EQ(Printed(L"$Pivot.size"), L"2.0");
  EXPECT_EQ(Printed(L"$Pivot.cross"), L"true");

  // A modifier made by a script belongs to no node yet, and its parameters can already be read.
  EXPECT_EQ(Printed(L"(bend angle:30 direction:45).angle"), L"30.0");
  EXPECT_THROW(Run(L"box depth:3"), ScriptError) << "no such parameter";
  EXPECT_THROW(Run(L"$Crate.height = \"tall\""), ScriptError);
  EXPECT_EQ(Printed(L"$NoSuchNode"), L"undefined");
}

TEST_F(SceneScriptTest, ModifierStacksThroughAScript) {
  // Position 1 is the top of the stack and each plain add goes there, giving Taper, Bend. With
  // before:2 the new modifier goes below the second one, so "Low" ends up third.
  Run(L"b = box name:\"Crate\"\n"
      L"addModifier b (bend angle:30)\n"
      L"addModifier b (taper amount:0.5)\n"
      L"addModifier b (bend name:\"Low\") before:2");
  EXPECT_EQ(Printed(L"for m in $Crate.modifiers collect m.name"), L"#(\"Taper\", \"Bend\", \"Low\")");
  EXPECT_EQ(Printed(L"$Crate.bend.angle"), L"30.0") << "a node names its modifiers";
  Run(L"$Crate.modifiers[2].angle = 45");
  INode* crate = ip->GetINodeByName(L"Crate");
  IDerivedObject* dobj = StackOf(crate);
  ASSERT_NE(dobj, nullptr);
  ASSERT_EQ(dobj->NumModifiers(), 3);
  // Script positions count from 1 and GetModifier from 0, so modifiers[2] is GetModifier(1), the
  // first bend.
  EXPECT_FLOAT_EQ(dobj->GetModifier(1)->GetParamBlock(0)->GetFloat(BendModifier::kAngle), 45.0f);

  Run(L"$Crate.modifiers[1].enabled = false");
  EXPECT_FALSE(dobj->GetModifier(0)->IsEnabled());
  // Deleting position 1 takes the taper and leaves Bend, Low. The next call names its modifier by
  // value and takes Low, so one is left; position 5 does not exist and answers false instead of
  // throwing.
  EXPECT_EQ(Printed(L"deleteModifier $Crate 1"), L"true");
  EXPECT_EQ(Printed(L"deleteModifier $Crate $Crate.low"), L"true");
  EXPECT_EQ(Printed(L"deleteModifier $Crate 5"), L"false");
  EXPECT_EQ(Printed(L"$Crate.modifiers.count"), L"1");

  // The base object stays below the stack; replacing it keeps the stack.
  EXPECT_EQ(Printed(L"$Crate.baseObject"), L"Box");
  Run(L"s = sphere name:\"Ball\"; $Crate.baseObject = $Ball.baseObject");
  // The derived object is the same one as before, so dobj is still good and only what it refers to
  // at the bottom has changed.
  EXPECT_EQ(StackOf(crate), dobj);
  EXPECT_EQ(dobj->GetObjRef(), ip->GetINodeByName(L"Ball")->GetObjectRef()) << "an instance of the ball's sphere";
  // Kinds are checked both ways: a node is no modifier, and a modifier is no base object.
  EXPECT_THROW(Run(L"addModifier $Crate $Ball"), ScriptError);
  EXPECT_THROW(Run(L"$Crate.baseObject = $Crate.bend"), ScriptError);
}

TEST_F(SceneScriptTest, CustomAttributesComeAndGoByDefinition) {
  // Adding the same definition twice makes two separate attributes. Setting b.weight by its bare
  // name reaches the first of them, which is why index 0 holds 2.5 below.
  Run(L"b = box name:\"Crate\"\n"
      L"custAttributes.add b ExtraData\n"
      L"custAttributes.add b ExtraData\n"
      L"b.weight = 2.5; b.notes = \"fragile\"");
  Object* box = ip->GetINodeByName(L"Crate")->GetObjectRef();
  ICustAttribContainer* cc = box->GetCustAttribContainer();
  ASSERT_NE(cc, nullptr) << "attributes go on the base object";
  ASSERT_EQ(cc->GetNumCustAttribs(), 2);
  EXPECT_FLOAT_EQ(cc->GetCustAttrib(0)->GetParamBlock(0)->GetFloat(ExtraDataAttrib::kWeight), 2.5f);
  EXPECT_EQ(Printed(L"custAttributes.count $Crate"), L"2");
  EXPECT_EQ(Printed(L"(custAttributes.get $Crate 1).notes"), L"\"fragile\"");
  // Each delete removes a single attribute, whether named by definition or by position. The count
  // goes from 2 to 1 to 0, and the third call finds nothing and answers false.
  EXPECT_EQ(Printed(L"custAttributes.delete $Crate ExtraData"), L"true");
  EXPECT_EQ(Printed(L"custAttributes.delete $Crate 1"), L"true");
  EXPECT_EQ(Printed(L"custAttributes.delete $Crate 1"), L"false");
  EXPECT_EQ(cc->GetNumCustAttribs(), 0);
  EXPECT_THROW(Run(L"custAttributes.add $Crate 3"), ScriptError);
}

TEST_F(SceneScriptTest, AScriptedSceneSurvivesASaveAndAFreshOpen) {
  const std::wstring path = file.wstring();
  // The listener's text is searched further down for the failed load's message, so what earlier
  // tests printed must not be in it.
  the_listener->ClearText();
  // The paths are put into @"..." strings, where a backslash is an ordinary character, so a
  // Windows path survives. The count of 0 between reset and load proves that whatever is found
  // afterwards came from the file.
  Run((L"b = box name:\"Crate\" height:20\n"
       L"addModifier b (bend angle:30)\n"
       L"custAttributes.add b ExtraData; b.notes = \"kept\"\n"
       L"point name:\"Pivot\"\n"
       L"assert (saveMaxFile @\"" + path + L"\" quiet:true)\n"
       L"resetMaxFile #noPrompt\n"
       L"assert (objects.count == 0)\n"
       L"assert (loadMaxFile @\"" + path + L"\" quiet:true)")
          .c_str());
  EXPECT_EQ(Printed(L"for o in objects collect o.name"), L"#(\"Crate\", \"Pivot\")");
  EXPECT_EQ(Printed(L"$Crate.height"), L"20.0");
  EXPECT_EQ(Printed(L"$Crate.bend.angle"), L"30.0");
  EXPECT_EQ(Printed(L"$Crate.notes"), L"\"kept\"");
  // Script look-up ignores case unless told otherwise, while GetINodeByName on the core interface
  // takes case into account.
  EXPECT_EQ(Printed(L"getNodeByName \"PIVOT\""), L"$Pivot");
  EXPECT_EQ(Printed(L"getNodeByName \"PIVOT\" ignoreCase:false"), L"undefined");

  // A file that cannot be read answers false and says why.
  EXPECT_EQ(Printed(L"loadMaxFile @\"/nonexistent/none.scene\" quiet:true"), L"false");
  EXPECT_NE(the_listener->Text().find(L"none.scene"), std::wstring::npos);
  EXPECT_EQ(Printed(L"objects.count"), L"2") << "a failed load leaves the scene";
  EXPECT_THROW(Run(L"objects = 3"), ScriptError);

  // delete takes a single node or an array of them.
  Run(L"delete $Pivot; delete #($Crate)");
  EXPECT_EQ(Root()->NumberOfChildren(), 0);
}

TEST_F(SceneScriptTest, SelectionAndTheUndoContexts) {
  Run(L"a = box name:\"A\"; b = box name:\"B\"");
  // The value of $ depends on how many nodes are selected: undefined for none, the node itself for
  // one, an array for several.
  EXPECT_EQ(Printed(L"$"), L"undefined");
  Run(L"undo on (select a)");
  EXPECT_EQ(Printed(L"$"), L"$A");
  Run(L"undo \"Pick both\" on (select #(a, b))");
  EXPECT_EQ(Printed(L"selection"), L"#($A, $B)");
  EXPECT_EQ(theHold.UndoName(), MSTR(L"Pick both"));
  EXPECT_EQ(Printed(L"b.isSelected"), L"true");
  EXPECT_EQ(Printed(L"$"), L"#($A, $B)");

  // undo off records nothing; the action manager's 40015 is the user's undo.
  Run(L"with undo off deselect b\nundo off (a.height = 99)");
  EXPECT_EQ(Printed(L"selection"), L"#($A)");
  // Two steps are on the undo stack, the first select and "Pick both". This call takes back the
  // second and restores the selection of A alone; the next takes back the first and leaves nothing
  // selected. The third answers false, so creating the boxes outside an undo context left no step.
  EXPECT_EQ(Printed(L"actionMan.executeAction 0 \"40015\""), L"true");
  EXPECT_EQ(Printed(L"selection"), L"#($A)") << "undoing \"Pick both\" gives back the selection before it";
  EXPECT_EQ(Printed(L"a.height"), L"99.0") << "what undo off did stays";
  EXPECT_EQ(Printed(L"actionMan.executeAction 0 \"40015\"; selection"), L"#()");
  EXPECT_EQ(Printed(L"actionMan.executeAction 0 \"40015\""), L"false") << "nothing left to undo";
  EXPECT_EQ(Printed(L"actionMan.executeAction 0 \"12345\""), L"false");

  // A failing body is still one undo step.
  EXPECT_THROW(Run(L"undo on (a.height = 5; throw \"stop\")"), ScriptError);
  // The throw must not leave the hold open, or later changes would land inside it. The step was
  // accepted, so one undo takes the height from 5 back to 99.
  EXPECT_EQ(theHold.NestingLevel(), 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Printed(L"a.height"), L"99.0");
  EXPECT_THROW(Run(L"spin on (1)"), ScriptError) << "an unknown context";
}

} // namespace
