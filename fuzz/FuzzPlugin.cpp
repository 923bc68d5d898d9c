// FuzzHost::AttachPlugin: the plug-in linked into a fuzz target attached the
// way the host attaches a loaded module, with the program's own handle (its
// string table is exported from the program).
#include "FuzzHost.h"

#include "core/WStr.h"
#include "entry/LinkedEntryPoints.h"
#include "plugins/ModuleResources.h"

#include <cstdio>

void FuzzHost::AttachPlugin() {
  std::vector<std::wstring> problems;
  const bool attached =
      GetPluginLoader().AttachPlugin(GetModuleHandleW(nullptr), LinkedEntryPoints(), "linked-in Kelvarons", problems);
  for (const std::wstring& p : problems) std::fprintf(stderr, "plug-in: %s\n", WStr(p).ToUTF8().c_str());
  if (!attached || !problems.empty()) Fault(L"the linked-in plug-in did not attach");
}
