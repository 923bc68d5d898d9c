#include "helper/CoreInterfaceSeams.h"

#include "script/ScriptError.h"

void DuplicateReferences(const Tab<int>&) { ThrowScriptError(L"DuplicateKelvarons is not available"); }

void RunAdvancedReset(int, const BitArray*, const BitArray*, const Tab<int>*, const INodeTab*) {
  ThrowScriptError(L"AdvancedReset is not available");
}
