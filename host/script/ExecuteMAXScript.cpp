/*
 * Runs a script text for C++ callers and turns a script error into a FALSE answer plus a message.
 * Each run that returns leaves a ScriptRun in one list, and logged quiet errors go to a second;
 * both are function-local statics that grow until their clear function is called.
 */
#include "ExecuteMAXScript.h"

#include "FPBridge.h"
#include "Listener.h"
#include "ScriptEngine.h"

namespace {

std::vector<ScriptRun>& Runs() {
  static std::vector<ScriptRun> runs;
  return runs;
}

std::vector<WStr>& ErrorLog() {
  static std::vector<WStr> log;
  return log;
}

} // namespace

BOOL ExecuteMAXScriptScript(const MCHAR* text, int source, BOOL quietErrors, FPValue* result, BOOL logQuietErrors) {
  ScriptRun run;
  run.text = text;
  run.source = source;
  run.quietErrors = quietErrors;
  run.wantedResult = result != nullptr;
  run.logQuietErrors = logQuietErrors;
  if (result) result->Free();
  try {
    // The conversion below is inside the try too, so a ScriptError raised by it makes the run a
    // failed one.
    const ScriptValue value = ScriptEngine::Run(text ? text : L"");
    if (result) *result = FPBridge::ResultOf(value);
    run.succeeded = TRUE;
  } catch (const ScriptError& e) {
    if (result) result->Free();
    run.error = e.FullText();
    if (!quietErrors) {
      the_listener->wputs((e.FullText() + L"\n").c_str());
      the_listener->flush();
    } else if (logQuietErrors) {
      ErrorLog().push_back(e.FullText());
    }
  }
  // Recorded only once finished, so a call nested in this run would come before it in the list.
  // The record is moved from here, hence the answer is read back from the list.
  Runs().push_back(std::move(run));
  return Runs().back().succeeded;
}

const std::vector<ScriptRun>& GetScriptRuns() { return Runs(); }
void ClearScriptRuns() { Runs().clear(); }
const std::vector<WStr>& GetScriptErrorLog() { return ErrorLog(); }
void ClearScriptErrorLog() { ErrorLog().clear(); }
