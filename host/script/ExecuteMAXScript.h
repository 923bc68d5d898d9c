// Running script text from C++: ExecuteMAXScriptScript, as plug-ins call it,
// and the record of every such run (tests read which texts the plug-in ran).
#pragma once

#include "FPValue.h"
#include "core/WStr.h"

#include <vector>

namespace MAXScript {
// Where a script text comes from; recorded, not acted on.
enum ScriptSource : int { NotSpecified = 0, Embedded = 1, Dynamic = 2, NonEmbedded = 3 };
} // namespace MAXScript

// Runs text in the global scope (globals persist across calls). On success
// answers TRUE and, when result is given, loads the value of the last
// expression into it (see host/README.md for the conversion). On a script
// error answers FALSE and leaves result TYPE_VOID; the error is written to the
// listener unless quietErrors is set, in which case it goes to the script
// error log when logQuietErrors is set and nowhere otherwise.
BOOL ExecuteMAXScriptScript(const MCHAR* text, int source, BOOL quietErrors = FALSE, FPValue* result = nullptr,
                            BOOL logQuietErrors = TRUE);

// One call of ExecuteMAXScriptScript.
struct ScriptRun {
  WStr text;
  int source = 0;
  BOOL quietErrors = FALSE;
  bool wantedResult = false;
  BOOL logQuietErrors = FALSE;
  BOOL succeeded = FALSE;
  WStr error; // FullText of the error, empty on success
};

// Every run since the last clear, oldest first.
const std::vector<ScriptRun>& GetScriptRuns();
void ClearScriptRuns();

// Errors of quiet runs that asked to be logged, one FullText each.
const std::vector<WStr>& GetScriptErrorLog();
void ClearScriptErrorLog();
