#include "ModuleResources.h"

#include "core/WStr.h"

#include <dlfcn.h>

#include <algorithm>
#include <cwchar>

int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int bufferMax) {
  if (!module || !buffer || bufferMax < 1) return 0;
  buffer[0] = L'\0';
  auto table = reinterpret_cast<StringTableProc>(dlsym(module, kStringTableExport));
  if (!table) return 0;
  const wchar_t* text = table(id);
  if (!text) return 0;
  const std::size_t n = std::min(std::wcslen(text), static_cast<std::size_t>(bufferMax - 1));
  std::wmemcpy(buffer, text, n);
  buffer[n] = L'\0';
  return static_cast<int>(n);
}

HMODULE GetModuleHandleW(const wchar_t* moduleName) {
  if (!moduleName) return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
  const std::string file = WStr(moduleName).ToUTF8();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD still counts a reference; give it back, the module stays
  // loaded by whoever loaded it and the handle stays valid with it.
  if (handle) dlclose(handle);
  return static_cast<HMODULE>(handle);
}

BOOL DisableThreadLibraryCalls(HMODULE module) { return module ? TRUE : FALSE; }
