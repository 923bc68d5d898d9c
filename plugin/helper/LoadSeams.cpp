#include "helper/LoadSeams.h"

#include "script/ScriptError.h"

void MergeNestedReference(KelvaronsHelper*) { ThrowScriptError(L"Merge is not available"); }

void WarnDuplicatedNames(KelvaronsHelper*, const Tab<INode*>&) {
  ThrowScriptError(L"WarnDuplicatedNames is not available");
}
