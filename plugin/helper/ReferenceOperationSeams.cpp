// The whole-reference operations until they arrive: each raises the script
// error "<name> is not available", so a caller never mistakes a missing
// operation for one that ran.
#include "helper/KelvaronsHelper.h"
#include "script/ScriptError.h"

int KelvaronsHelper::SaveAs(const MCHAR*) { ThrowScriptError(L"SaveAs is not available"); }
int KelvaronsHelper::Overwrite() { ThrowScriptError(L"Overwrite is not available"); }
