// The script engine: reads and runs script text in the one global scope of
// the process. ExecuteMAXScriptScript and kvhost run scripts through it.
#pragma once

#include "ScriptError.h"
#include "ScriptValue.h"

class ScriptEngine {
public:
  // Runs text; answers the value of its last expression. Throws ScriptError
  // (with a line) for a syntax error or an uncaught runtime error; a host
  // exception escaping a call is turned into a runtime ScriptError. With
  // idleBetween (the script runner's runs) the host goes idle after each
  // top-level expression (SetScriptIdleHandler).
  static ScriptValue Run(std::wstring_view text, bool idleBetween = false);

  // The step budget: how many expressions one outermost Run (with the runs
  // it starts from inside) may evaluate before it stops with a runtime
  // error that no try in the script can swallow. 0, the default, sets no
  // limit. A host setting for running text nobody vetted: it turns an
  // endless loop into an error.
  static void SetStepBudget(unsigned long long steps);
  static unsigned long long GetStepBudget();
};
