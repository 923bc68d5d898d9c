// The whole-reference operations until they arrive: each raises the script
// error "<name> is not available", so a caller never mistakes a missing
// operation for one that ran.
#include "helper/KelvaronsHelper.h"
#include "script/ScriptError.h"

int KelvaronsHelper::Dismiss() { ThrowScriptError(L"Dismiss is not available"); }
int KelvaronsHelper::Reset() { ThrowScriptError(L"Reset is not available"); }
int KelvaronsHelper::Merge() { ThrowScriptError(L"Merge is not available"); }
int KelvaronsHelper::SaveAs(const MCHAR*) { ThrowScriptError(L"SaveAs is not available"); }
int KelvaronsHelper::Overwrite() { ThrowScriptError(L"Overwrite is not available"); }
int KelvaronsHelper::Action(int, ReferenceTarget*) { ThrowScriptError(L"Action is not available"); }
