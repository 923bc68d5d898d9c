// The script engine's step budget: an endless script stops with an error
// that the script cannot catch, and the next run starts with a full budget.
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

namespace {

class ScriptStepBudget : public ::testing::Test {
protected:
  void SetUp() override { ScriptEngine::SetStepBudget(5000); }
  void TearDown() override { ScriptEngine::SetStepBudget(0); }
};

TEST_F(ScriptStepBudget, StopsEndlessScriptsEvenInsideTry) {
  for (const wchar_t* script : {L"while true do ()", L"while true do (try (while true do ()) catch ())",
                                L"fn f = (try (f()) catch (f())); f()", L"for i = 1 to 2000000000 do ()"}) {
    try {
      ScriptEngine::Run(script);
      ADD_FAILURE() << "ran to its end: " << WStr(script).ToUTF8();
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Message(), L"Script stopped: it took more than 5000 steps") << WStr(script).ToUTF8();
    }
  }
  // Each run has the whole budget again.
  EXPECT_EQ(ScriptEngine::Run(L"n = 0; for i = 1 to 1000 do n += i; n").AsInt(), 500500);
}

TEST(ScriptStepBudgetOff, NoBudgetByDefault) {
  ASSERT_EQ(ScriptEngine::GetStepBudget(), 0u);
  EXPECT_EQ(ScriptEngine::Run(L"n = 0; for i = 1 to 100000 do n += 1; n").AsInt(), 100000);
}

} // namespace
