// The Boolean built-ins of scripts: a wrong argument is a script error that
// leaves the operands as they were.
#include "ObjectSceneFixture.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

namespace {

class BooleanScriptTest : public ObjectSceneTest {
protected:
  // Runs a script and answers its value as the script language prints it. A ScriptError passes
  // through to the caller, which the EXPECT_THROW below needs.
  static std::wstring Printed(const wchar_t* script) { return ScriptEngine::Run(script).Repr(); }
};

TEST_F(BooleanScriptTest, WrongArgumentsAreErrorsThatChangeNothing) {
  Printed(L"b = booleanObject name:\"Cut\"\n"
          L"addBooleanOperand b (box name:\"A\")\n"
          L"addBooleanOperand b (box name:\"B\")\n"
          L"b.soloOperand = 2");
  const std::wstring before = Printed(L"#($Cut.operandNames, $Cut.operandsOff, $Cut.soloOperand)");
  EXPECT_EQ(before, L"#(#(\"A\", \"B\"), #(false, false), 2)");

  // Two operands allow soloOperand 0 to 2, so 3 and -1 lie just past either end.
  const wchar_t* wrong[] = {
      L"$Cut.soloOperand = 3",
      L"$Cut.soloOperand = -1",
      L"$Cut.operandNames = #(\"Only\")",
      L"$Cut.operandsOff = 1",
      L"$Cut.operandCount = 1",
      L"addBooleanOperand (box()) (box())",
      L"addBooleanOperand $Cut $Cut",
      L"addBooleanOperand $Cut",
  };
  for (const wchar_t* script : wrong) {
    SCOPED_TRACE(script);
    EXPECT_THROW(Printed(script), ScriptError);
    // The rows share one object and are compared with the state from before the first, so a row
    // that changed it fails here.
    EXPECT_EQ(Printed(L"#($Cut.operandNames, $Cut.operandsOff, $Cut.soloOperand)"), before);
  }

  EXPECT_EQ(Printed(L"$Cut.soloOperand = 0\n$Cut.soloOperand"), L"0") << "0 is no solo";
}

} // namespace
