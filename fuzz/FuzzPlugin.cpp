// FuzzHost::AttachPlugin: the plug-in linked into a fuzz target attached the
// way the host attaches a loaded module, with the program's own handle (its
// string table is exported from the program).
#include "FuzzHost.h"

#include "core/WStr.h"
#include "entry/PluginEntry.h"
#include "plugins/ModuleResources.h"
#include "plugins/PluginLoader.h"

#include <cstdio>

void FuzzHost::AttachPlugin() {
  PluginEntryPoints entry;
  entry.dllMain = DllMain;
  entry.libDescription = LibDescription;
  entry.libNumberClasses = LibNumberClasses;
  entry.libClassDesc = LibClassDesc;
  entry.libVersion = LibVersion;
  entry.libInitialize = LibInitialize;
  entry.libShutdown = LibShutdown;
  std::vector<std::wstring> problems;
  const bool attached =
      GetPluginLoader().AttachPlugin(GetModuleHandleW(nullptr), entry, "linked-in Kelvarons", problems);
  for (const std::wstring& p : problems) std::fprintf(stderr, "plug-in: %s\n", WStr(p).ToUTF8().c_str());
  if (!attached || !problems.empty()) Fault(L"the linked-in plug-in did not attach");
}
