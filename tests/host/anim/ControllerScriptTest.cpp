// What a script does with controllers: sets parameters and keys them with
// `animate on` and `at time`, reads and assigns `.controller`, builds list
// controllers and a node's transform parts, with undo.
#include "anim/ListControl.h"
#include "host/params/ParamFixture.h"
#include "params/IParamBlock2.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

namespace {

// Scripts run through the engine, and results are compared as printed text. A string therefore
// keeps its quotes, and a float its decimal, as in 40.0.
class ControllerScriptTest : public ParamFixture {
protected:
  ScriptValue Run(const wchar_t* text) { return ScriptEngine::Run(text); }
  std::wstring Printed(const wchar_t* text) { return Run(text).Repr(); }
};

TEST_F(ControllerScriptTest, ParametersAreSetAndKeyedFromAScript) {
  // The plain set gives 30 for all times. The animated one then makes a key of 50 at time 10 and a
  // key at 0 with the old 30, so time 5 gives 30 + 20 * 5 / 10 = 40.
  Run(L"b = box name:\"Crate\" height:20\n"
      L"b.height = 30\n"
      L"with animate on (at time 10 b.height = 50)\n");
  EXPECT_EQ(Printed(L"at time 5 b.height"), L"40.0");
  EXPECT_EQ(Printed(L"b.height"), L"30.0") << "at time only lasts for its body";
  EXPECT_EQ(Printed(L"numKeys b.height.controller"), L"2");
  EXPECT_EQ(Printed(L"b.height.controller"), L"Controller:Linear_Float");
  EXPECT_EQ(Printed(L"at time 10 b.height.controller.value"), L"50.0");
  // Animation off again: a plain set moves the whole track.
  Run(L"at time 10 b.height = 60");
  // Time 10 has a key, so that key alone goes from 50 to 60. Had both keys moved by 10, this would
  // be 40.
  EXPECT_EQ(Printed(L"at time 0 b.height"), L"30.0");
  EXPECT_EQ(Printed(L"at time 10 b.height"), L"60.0");
}

TEST_F(ControllerScriptTest, AListControllerTakesOverAParameterAndGetsNamedEntries) {
  // The list takes the old 20 as its first entry. With entry 2 active, setting 25 leaves 25 - 20 =
  // 5 for that entry. Scripts count entries from 1.
  Run(L"b = box name:\"Crate\" height:20\n"
      L"b.height.controller = float_list()\n"
      L"c = b.height.controller\n"
      L"c.available.controller = linear_float()\n"
      L"c.setName 1 \"Base\"\n"
      L"c.setName 2 \"Extra\"\n"
      L"c.active = 2\n"
      L"b.height = 25\n");
  EXPECT_EQ(Printed(L"c.count"), L"2");
  EXPECT_EQ(Printed(L"c.getName 2"), L"\"Extra\"");
  EXPECT_EQ(Printed(L"c.active"), L"2");
  EXPECT_EQ(Printed(L"b.height"), L"25.0");
  EXPECT_EQ(Printed(L"(c.getSubCtrl 1).value"), L"20.0") << "the old value stays in the first entry";
  EXPECT_EQ(Printed(L"(c.getSubCtrl 2).value"), L"5.0") << "the active entry took the change";
}

TEST_F(ControllerScriptTest, ANodeGetsATransformControllerAndAPositionList) {
  // Entry 1 keeps [1,2,3], and entry 2 holds the difference, which grows to 10 in z at time 10. At
  // time 5 it is 5, so z is 3 + 5 = 8.
  Run(L"b = box name:\"Mover\"\n"
      L"b.pos = [1, 2, 3]\n"
      L"b.controller = prs()\n"
      L"b.pos.controller = position_list()\n"
      L"b.pos.controller.available.controller = linear_position()\n"
      L"b.pos.controller.active = 2\n"
      L"with animate on (at time 10 b.pos = [1, 2, 13])\n");
  EXPECT_EQ(Printed(L"b.controller"), L"Controller:Position_Rotation_Scale");
  EXPECT_EQ(Printed(L"b.pos"), L"[1,2,3]") << "the transform survived the new controllers";
  EXPECT_EQ(Printed(L"at time 5 b.pos"), L"[1,2,8]");
  EXPECT_EQ(Printed(L"b.pos.controller.count"), L"2");
  EXPECT_EQ(Printed(L"numKeys (b.pos.controller.getSubCtrl 2)"), L"2");
  // A float controller gives another kind of value than a position, so the assignment must fail as
  // a script error.
  EXPECT_THROW(Run(L"b.pos.controller = linear_float()"), ScriptError);
}

TEST_F(ControllerScriptTest, AssigningAControllerIsOneUndoStep) {
  // The box is made outside `undo on`, so the one step holds just the assignment, and undoing it
  // leaves the box in place with no controller on its height.
  Run(L"b = box name:\"Crate\" height:20\n"
      L"undo on (b.height.controller = float_list())\n");
  EXPECT_EQ(Printed(L"b.height.controller"), L"Controller:Float_List");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Printed(L"b.height.controller"), L"undefined");
  EXPECT_EQ(Printed(L"b.height"), L"20.0");
}

} // namespace
