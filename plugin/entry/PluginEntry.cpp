#include "entry/PluginEntry.h"

#include "entry/ClassIds.h"
#include "entry/ClassTable.h"
#include "entry/FileOpening.h"
#include "entry/Resources.h"
#include "handlers/rigs/BipCallbacks.h"
#include "helper/CoreInterface.h"
#include "helper/SceneNotifications.h"
#include "notify/Notify.h"
#include "script/FPInterface.h"
#include "script/ScriptGlobals.h"
#include "ui/ManagerWindow.h"

#include <utility>

namespace {

HINSTANCE moduleInstance = nullptr;

// A global script function that lives as long as the library.
class ScriptPrimitive {
public:
  ScriptPrimitive(const wchar_t* name, NativeFunction fn) : name_(name) { RegisterScriptFunction(name, std::move(fn)); }
  ~ScriptPrimitive() { RemoveScriptGlobal(name_); }
  ScriptPrimitive(const ScriptPrimitive&) = delete;
  ScriptPrimitive& operator=(const ScriptPrimitive&) = delete;

private:
  const wchar_t* name_;
};

// Static objects that exist from the moment the library is loaded, before the
// host attaches it (the class descriptors and the script mixins are made with
// their classes).

// The core interface "Kelvarons" (helper/CoreInterface.h).
[[maybe_unused]] KelvaronsInterface* const kelvaronsInterface = GetKelvaronsInterface();

ScriptPrimitive openKelvaronsManager(L"OpenKelvaronsManager", OpenKelvaronsManager);

} // namespace

HINSTANCE GetModuleInstance() { return moduleInstance; }

PLUGIN_EXPORT const MCHAR* LibDescription() { return GetString(IDS_LIB_DESCRIPTION); }

PLUGIN_EXPORT int LibNumberClasses() { return kNumClasses; }

PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return ClassTableEntry(i); }

PLUGIN_EXPORT ULONG LibVersion() { return HOST_SDK_VERSION; }

PLUGIN_EXPORT int LibInitialize() {
  RegisterNotification(OnSystemStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
  // From now on the first helper of a session registers the scene
  // notification handlers.
  InstallSceneNotifications();
  return TRUE;
}

PLUGIN_EXPORT int LibShutdown() {
  // The host's notification table must not keep handlers of a closed library.
  UnregisterSceneNotifications();
  // Nor redraw callbacks waiting for a redraw that will not come.
  ReleaseBipCallbacks();
  return TRUE;
}

PLUGIN_EXPORT int CanAutoDefer() { return 0; }

PLUGIN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleInstance = module;
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
