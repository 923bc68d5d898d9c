/*
 * Turns module files into attached plug-ins and later shuts those down. LoadFolder passes each
 * file to LoadModule, which looks up the exports by name and hands them to AttachPlugin; that
 * function alone adds to plugins_. Failures are reported as text in the caller's list, so one bad
 * module does not keep the next from loading. Shutdown walks plugins_ backwards, and flags on the
 * loader and on each plug-in keep steps from running twice.
 */
#include "PluginLoader.h"

#include "ClassDirectory.h"
#include "core/WStr.h"
#include "notify/Notify.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

namespace {

std::wstring Wide(const std::filesystem::path& p) { return WStr::FromUTF8(p.string()).str(); }

std::wstring Problem(const std::filesystem::path& origin, const std::wstring& what) {
  return Wide(origin) + L": " + what;
}

// Release number and API number must match; the SDK revision (low byte) may not.
bool CompatibleVersion(ULONG version) { return (version & 0xFFFFFF00u) == (HOST_SDK_VERSION & 0xFFFFFF00u); }

// A name the module does not export gives null, which AttachPlugin tests for. The cast is
// unchecked, so Proc must match the real signature.
template <class Proc>
Proc Export(void* handle, const char* name) {
  return reinterpret_cast<Proc>(dlsym(handle, name));
}

} // namespace

int PluginLoader::LoadFolder(const std::filesystem::path& folder, std::vector<std::wstring>& problems) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // The error_code overloads end the loop on a read error instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == kPluginExtension && it->is_regular_file(ec)) files.push_back(it->path());
  }
  // No module has been opened yet, so an error partway through the listing loads nothing, not even
  // the files already found.
  if (ec) {
    problems.push_back(Problem(folder, L"cannot read the plug-in folder: " + WStr::FromUTF8(ec.message()).str()));
    return 0;
  }
  // Directory order is unspecified. Sorting makes the order of loading, and with it that of
  // registration and shutdown, repeatable.
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const auto& file : files)
    if (LoadModule(file, problems)) ++loaded;
  return loaded;
}

bool PluginLoader::LoadModule(const std::filesystem::path& file, std::vector<std::wstring>& problems) {
  // RTLD_NOW makes unresolved symbols fail here rather than at some later call. RTLD_LOCAL keeps
  // the entry points, named alike in every module, from being used to resolve symbols of other
  // modules.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    problems.push_back(Problem(file, L"cannot load the module: " + WStr::FromUTF8(why ? why : "").str()));
    return false;
  }
  PluginEntryPoints entry;
  entry.dllMain = Export<DllMainProc>(handle, "DllMain");
  entry.libDescription = Export<const MCHAR* (*)()>(handle, "LibDescription");
  entry.libNumberClasses = Export<int (*)()>(handle, "LibNumberClasses");
  entry.libClassDesc = Export<ClassDesc* (*)(int)>(handle, "LibClassDesc");
  entry.libVersion = Export<ULONG (*)()>(handle, "LibVersion");
  entry.libInitialize = Export<int (*)()>(handle, "LibInitialize");
  entry.libShutdown = Export<int (*)()>(handle, "LibShutdown");
  if (!AttachPlugin(static_cast<HINSTANCE>(handle), entry, file, problems)) {
    dlclose(handle);
    return false;
  }
  return true;
}

// Every refusal returns before the first AddClass, so LoadModule can close a refused module
// without leaving descriptors in the directory. Once classes are being registered, a bad one only
// adds a problem and the plug-in stays attached.
bool PluginLoader::AttachPlugin(HINSTANCE module, const PluginEntryPoints& entry,
                                const std::filesystem::path& origin, std::vector<std::wstring>& problems) {
  for (auto [proc, name] : {std::pair<bool, const wchar_t*>{entry.libNumberClasses != nullptr, L"LibNumberClasses"},
                            {entry.libClassDesc != nullptr, L"LibClassDesc"},
                            {entry.libVersion != nullptr, L"LibVersion"}}) {
    if (!proc) {
      problems.push_back(Problem(origin, std::wstring(L"not a plug-in: no entry point ") + name));
      return false;
    }
  }
  if (entry.dllMain && !entry.dllMain(module, DLL_PROCESS_ATTACH, nullptr)) {
    problems.push_back(Problem(origin, L"the library entry point refused the process attach"));
    return false;
  }
  // Balances a successful process attach, so it is called only on the failures after that point.
  auto detach = [&] {
    if (entry.dllMain) entry.dllMain(module, DLL_PROCESS_DETACH, nullptr);
  };
  const ULONG version = entry.libVersion();
  // With the host at 0x74CC4753, a plug-in answering 0x74CC4701 passes and one answering
  // 0x74CC4853 is refused.
  if (!CompatibleVersion(version)) {
    problems.push_back(Problem(
        origin, FormatWide(L"built for SDK version 0x%08X, this host needs 0x%08X", version, HOST_SDK_VERSION)));
    detach();
    return false;
  }
  if (entry.libInitialize && !entry.libInitialize()) {
    problems.push_back(Problem(origin, L"LibInitialize failed"));
    detach();
    return false;
  }

  LoadedPlugin plugin{origin, module, entry, 0, false};
  const int count = entry.libNumberClasses();
  if (count < 0) problems.push_back(Problem(origin, FormatWide(L"LibNumberClasses answered %d", count)));
  // A negative count skips the loop and leaves a plug-in with no classes. With a count of 3 and no
  // descriptor at 1, classes 0 and 2 are still registered and numClasses is 2.
  for (int i = 0; i < count; ++i) {
    ClassDesc* cd = entry.libClassDesc(i);
    std::wstring whyNot;
    if (!cd)
      problems.push_back(Problem(origin, FormatWide(L"LibClassDesc(%d) answered no descriptor", i)));
    else if (!GetClassDirectory().AddClass(cd, whyNot))
      problems.push_back(Problem(origin, FormatWide(L"class %d not registered: ", i) + whyNot));
    else
      ++plugin.numClasses;
  }
  plugins_.push_back(plugin);
  return true;
}

void PluginLoader::Startup() {
  if (started_) return;
  // Set before the broadcast, so a handler that calls Startup again returns at once.
  started_ = true;
  BroadcastNotification(NOTIFY_SYSTEM_STARTUP);
}

void PluginLoader::Shutdown() {
  // Also true of an empty list: with no plug-in attached, Shutdown does not broadcast either.
  if (std::none_of(plugins_.begin(), plugins_.end(), [](const LoadedPlugin& p) { return !p.shutDown; })) return;
  BroadcastShutdown();
  for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it) {
    if (it->shutDown) continue;
    // Marked before the plug-in's code runs, so a nested Shutdown does not shut it down a second
    // time.
    it->shutDown = true;
    if (it->entry.libShutdown) it->entry.libShutdown();
    if (it->entry.dllMain) it->entry.dllMain(it->module, DLL_PROCESS_DETACH, nullptr);
  }
}

void PluginLoader::BroadcastShutdown() {
  if (shutdownBroadcast_) return;
  shutdownBroadcast_ = true;
  BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
}

// Constructed at the first call, so it can be used even during static initialisation of other
// files.
PluginLoader& GetPluginLoader() {
  static PluginLoader loader;
  return loader;
}
