// Compiles StringTable.inc into the module's string table and loads entries
// from it through the host, the one way a module reads its resources.
#include "entry/Resources.h"

#include "plugins/ModuleResources.h"

#include <cwchar>
#include <string>
#include <unordered_map>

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
  // The table is fixed for the life of the module, and a record walk asks for
  // the same few names for every node: each entry goes through the host (a
  // symbol lookup per call) once, later calls copy it into the buffer.
  static HINSTANCE loadedFrom = nullptr;
  static std::unordered_map<int, std::wstring> loaded;
  if (module != loadedFrom) {
    loaded.clear();
    loadedFrom = module;
  }
  if (auto found = loaded.find(id); found != loaded.end()) {
    std::wmemcpy(StringBuffer, found->second.c_str(), found->second.size() + 1);
    return StringBuffer;
  }
  const int length = LoadStringW(module, static_cast<UINT>(id), StringBuffer, kStringBufferSize);
  if (length <= 0) return nullptr;
  loaded.emplace(id, std::wstring(StringBuffer, static_cast<std::size_t>(length)));
  return StringBuffer;
}
