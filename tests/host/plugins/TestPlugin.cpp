// A small plug-in module for the loader's tests. It keeps a journal of the
// calls the host makes into it, which the tests read through TestPluginJournal.
// Built in variants: FIXTURE_VERSION sets the SDK version it answers,
// FIXTURE_NO_CLASSDESC leaves out LibClassDesc (not a plug-in then).
#include "notify/Notify.h"
#include "plugins/ClassDesc.h"
#include "plugins/ModuleResources.h"
#include "plugins/PluginLoader.h"

#include <cstdio>
#include <string>

#ifndef FIXTURE_VERSION
#define FIXTURE_VERSION HOST_SDK_VERSION
#endif

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string journal;
HINSTANCE moduleHandle = nullptr;

void Log(const std::string& event) {
  if (!journal.empty()) journal += ' ';
  journal += event;
}

// The loader's tests never create objects, so the classes make none.
class FixtureClassDesc : public ClassDesc2 {
public:
  FixtureClassDesc(const MCHAR* name, Class_ID id) : name_(name), id_(id) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return name_; }
  SClass_ID SuperClassID() override { return 0x7E57; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Fixture"; }
  HINSTANCE HInstance() override { return moduleHandle; }

private:
  const MCHAR* name_;
  Class_ID id_;
};

FixtureClassDesc firstDesc(L"FixtureFirst", Class_ID(0x7E570001, 1));
FixtureClassDesc secondDesc(L"FixtureSecond", Class_ID(0x7E570002, 2));

void OnStartup(void*, NotifyInfo*) { Log("startup"); }
void OnShutdown(void*, NotifyInfo*) { Log("shutdown-notified"); }

} // namespace

EXPORT const char* TestPluginJournal() { return journal.c_str(); }

EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleHandle = module;
    Log("attach");
  } else if (reason == DLL_PROCESS_DETACH) {
    Log("detach");
  }
  return TRUE;
}

EXPORT ULONG LibVersion() {
  Log("version");
  return FIXTURE_VERSION;
}

EXPORT int LibInitialize() {
  Log("initialize");
  RegisterNotification(OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
  RegisterNotification(OnShutdown, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
  return TRUE;
}

EXPORT int LibShutdown() {
  Log("shutdown");
  UnRegisterNotification(OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
  UnRegisterNotification(OnShutdown, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
  return TRUE;
}

EXPORT int LibNumberClasses() { return 2; }

#ifndef FIXTURE_NO_CLASSDESC
EXPORT ClassDesc* LibClassDesc(int i) {
  switch (i) {
  case 0: return &firstDesc;
  case 1: return &secondDesc;
  default: return nullptr;
  }
}
#endif

EXPORT const wchar_t* ModuleStringTableEntry(UINT id) {
  switch (id) {
  case 1: return L"Fixture Plug-in";
  case 2: return L"";
  default: return nullptr;
  }
}
