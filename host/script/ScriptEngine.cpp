/*
 * Parses the whole text before evaluating any of it, so a syntax error means that none of it ran.
 */
#include "ScriptEngine.h"

#include "ScriptInterp.h"
#include "ScriptParser.h"

ScriptValue ScriptEngine::Run(std::wstring_view text, bool idleBetween) {
  return ScriptInterp::Run(ParseScript(text), idleBetween);
}

void ScriptEngine::SetStepBudget(unsigned long long steps) { ScriptInterp::SetStepBudget(steps); }

unsigned long long ScriptEngine::GetStepBudget() { return ScriptInterp::GetStepBudget(); }
