// Attaches the plug-in that a test program links statically, the way the host
// attaches a loaded module: through the loader, with the program's own handle
// as the module handle (the string table is exported from the program). The
// first call attaches; later calls answer the same result. Start-up is not
// broadcast here: a test that needs it calls GetPluginLoader().Startup().
#pragma once

#include "entry/LinkedEntryPoints.h"

#include <string>
#include <vector>

inline bool AttachLinkedPlugin() {
  static const bool attached = [] {
    std::vector<std::wstring> problems;
    return GetPluginLoader().AttachPlugin(GetModuleHandleW(nullptr), LinkedEntryPoints(), "linked-in Kelvarons",
                                          problems) &&
           problems.empty();
  }();
  return attached;
}
