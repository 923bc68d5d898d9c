// The plug-in loader: opens plug-in modules, calls their entry points and
// registers their classes in the class directory, tells them when the host
// has started and when it shuts down.
//
// The order for each module: the module is opened (its static objects are
// constructed), its entry point is called with DLL_PROCESS_ATTACH and the
// module handle, LibVersion is checked against the host's, LibInitialize is
// called, then every descriptor of LibClassDesc(0 .. LibNumberClasses - 1) is
// registered. When every module is in, Startup broadcasts
// NOTIFY_SYSTEM_STARTUP once. Shutdown broadcasts NOTIFY_SYSTEM_SHUTDOWN, then
// calls LibShutdown and the entry point with DLL_PROCESS_DETACH, last module
// first. Modules stay mapped until the process ends: their descriptors and
// the objects they made may be in use to the very end.
#pragma once

#include "PluginApi.h"

#include <filesystem>
#include <string>
#include <vector>

// File extension of plug-in modules.
inline constexpr char kPluginExtension[] = ".dlo";

struct LoadedPlugin {
  std::filesystem::path origin; // the module file, or a name for a linked-in plug-in
  HINSTANCE module = nullptr;
  PluginEntryPoints entry;
  int numClasses = 0;    // descriptors registered from this plug-in
  bool shutDown = false; // LibShutdown was called
};

class PluginLoader {
public:
  // Loads every file ending in kPluginExtension in folder, in name order.
  // Answers the number of modules loaded; every module that failed and every
  // class that could not be registered adds one line to problems.
  int LoadFolder(const std::filesystem::path& folder, std::vector<std::wstring>& problems);

  // Opens one module file, finds its entry points and attaches it. A module
  // that fails is closed again. Answers whether it was attached.
  bool LoadModule(const std::filesystem::path& file, std::vector<std::wstring>& problems);

  // Attaches a plug-in whose entry points are already at hand: a module this
  // loader opened, or a plug-in linked into the program (module is then the
  // program's handle). Answers whether it was attached; on failure nothing of
  // it stays registered.
  bool AttachPlugin(HINSTANCE module, const PluginEntryPoints& entry, const std::filesystem::path& origin,
                    std::vector<std::wstring>& problems);

  // Broadcasts NOTIFY_SYSTEM_STARTUP; only the first call does.
  void Startup();
  // Tells the plug-ins the host shuts down (see the top of this file). Each
  // plug-in is shut down once; a call with none left to shut down does nothing.
  void Shutdown();
  // The first half of Shutdown alone: NOTIFY_SYSTEM_SHUTDOWN, once, while the
  // host's windows still exist; Shutdown then only shuts the plug-ins down.
  void BroadcastShutdown();

  const std::vector<LoadedPlugin>& Plugins() const { return plugins_; }

private:
  std::vector<LoadedPlugin> plugins_;
  bool started_ = false;
  bool shutdownBroadcast_ = false;
};

// The process's one loader.
PluginLoader& GetPluginLoader();
