#include "util/MaxScript.h"

#include "script/ExecuteMAXScript.h"

BOOL RunMAXScript(const MCHAR* script, BOOL quietErrors, FPValue* result, BOOL logQuietErrors) {
  return ExecuteMAXScriptScript(script, MAXScript::Dynamic, quietErrors, result, logQuietErrors);
}
