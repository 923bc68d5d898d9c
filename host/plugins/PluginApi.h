// The contract between the host and a plug-in module: the SDK version both
// must agree on and the entry points a module exports under their undecorated
// names (PLUGIN_EXPORT). The loader (PluginLoader.h) calls them.
#pragma once

#include "ClassDesc.h"
#include "ModuleResources.h"

// The SDK version constant of this host: release number in the high 16 bits,
// API number and SDK revision in the low bytes. A plug-in answers it from
// LibVersion; the loader takes plug-ins of the same release and API number.
constexpr ULONG HOST_SDK_VERSION = 0x74CC4753;

// Marks a function as one of the module's exports.
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The entry points of a plug-in module. LibNumberClasses, LibClassDesc and
// LibVersion are required; the others may be null.
struct PluginEntryPoints {
  DllMainProc dllMain = nullptr;                   // "DllMain"
  const MCHAR* (*libDescription)() = nullptr;      // "LibDescription"
  int (*libNumberClasses)() = nullptr;             // "LibNumberClasses"
  ClassDesc* (*libClassDesc)(int i) = nullptr;     // "LibClassDesc"
  ULONG (*libVersion)() = nullptr;                 // "LibVersion"
  int (*libInitialize)() = nullptr;                // "LibInitialize"
  int (*libShutdown)() = nullptr;                  // "LibShutdown"
};
