// Compiles StringTable.inc into the module's string table and loads entries
// from it through the host, the one way a module reads its resources.
#include "entry/Resources.h"

#include "plugins/ModuleResources.h"

namespace {

// One buffer for every caller (see GetString).
wchar_t StringBuffer[kStringBufferSize];

} // namespace

// The accessor the host's LoadStringW finds by name in this module.
extern "C" __attribute__((visibility("default"))) const wchar_t* ModuleStringTableEntry(UINT id) {
  switch (id) {
#define KV_STRING(id, text) \
  case id: return text;
#include "entry/StringTable.inc"
#undef KV_STRING
  default: return nullptr;
  }
}

const MCHAR* GetString(int id) {
  HINSTANCE module = GetModuleInstance();
  if (!module || id < 0) return nullptr;
  return LoadStringW(module, static_cast<UINT>(id), StringBuffer, kStringBufferSize) > 0 ? StringBuffer : nullptr;
}
