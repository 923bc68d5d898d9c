/*
 * Raises a script error in place of a nested merge.
 */
#include "helper/LoadSeams.h"

#include "script/ScriptError.h"

void MergeNestedReference(KelvaronsHelper*) { ThrowScriptError(L"Merge is not available"); }
