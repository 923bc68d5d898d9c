// The evaluator: walks a parsed script in the global scope, with nested
// scopes for blocks, loops and function calls. Names are compared without
// regard to case. Internal to the script engine (ScriptEngine runs it).
#pragma once

#include "ScriptAst.h"

#include <map>
#include <memory>
#include <optional>

// Variables of one block, loop or function call; the global scope is the
// table of ScriptGlobals (a null scope pointer means top level).
struct ScriptScope {
  std::shared_ptr<ScriptScope> parent;
  std::map<std::wstring, ScriptValue> vars; // lower-case names
};
using ScopePtr = std::shared_ptr<ScriptScope>;

namespace ScriptInterp {

// Runs the program's top-level expressions; answers the last one's value.
// With idleBetween the host's idle handler runs after each of them.
ScriptValue Run(const std::shared_ptr<ScriptProgram>& program, bool idleBetween = false);

// See ScriptEngine::SetStepBudget.
void SetStepBudget(unsigned long long steps);
unsigned long long GetStepBudget();

// The message of the error the innermost running catch handles, if any.
std::optional<std::wstring> CurrentException();

// The value of "x as <className>".
ScriptValue Convert(const ScriptValue& v, const std::wstring& className);

} // namespace ScriptInterp
