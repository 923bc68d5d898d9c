#include "helper/CoreInterfaceSeams.h"

#include "script/ScriptError.h"

void RunAdvancedReset(int, const BitArray*, const BitArray*, const Tab<int>*, const INodeTab*) {
  ThrowScriptError(L"AdvancedReset is not available");
}
