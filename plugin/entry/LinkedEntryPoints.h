// The plug-in's entry points as the host's loader takes them, for programs
// that link the plug-in in rather than load it as a module (tests, fuzz
// targets).
#pragma once

#include "entry/PluginEntry.h"
#include "plugins/PluginLoader.h"

inline PluginEntryPoints LinkedEntryPoints() {
  PluginEntryPoints entry;
  entry.dllMain = DllMain;
  entry.libDescription = LibDescription;
  entry.libNumberClasses = LibNumberClasses;
  entry.libClassDesc = LibClassDesc;
  entry.libVersion = LibVersion;
  entry.libInitialize = LibInitialize;
  entry.libShutdown = LibShutdown;
  return entry;
}
