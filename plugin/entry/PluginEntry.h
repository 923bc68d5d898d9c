// The plug-in's exported entry points, which the host calls when it loads the
// module (the host's plug-in contract, undecorated names).
#pragma once

#include "plugins/PluginApi.h"

// Number of classes the plug-in registers.
constexpr int kNumClasses = 53;

// String-table entry 1, "Kelvarons Node", in GetString's buffer; null before
// the module handle is set.
PLUGIN_EXPORT const MCHAR* LibDescription();
PLUGIN_EXPORT int LibNumberClasses();
// The descriptor of row i of the class table, null outside 0..52.
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i);
PLUGIN_EXPORT ULONG LibVersion();
// Registers the system start-up handler; TRUE.
PLUGIN_EXPORT int LibInitialize();
PLUGIN_EXPORT int LibShutdown();
// 0: the host never defers loading the plug-in.
PLUGIN_EXPORT int CanAutoDefer();
// Stores the module instance handle on process attach; TRUE for every reason.
PLUGIN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);
