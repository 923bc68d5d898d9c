/*
 * Sets up one process-wide session for the benchmarks and gives them shared reset, merge and
 * measuring calls. Start comes first: it registers and initialises the plug-in, then sets the
 * folder path, whose being non-empty makes later calls return at once. ResetScene empties the
 * scene between runs, and the clock and peak-memory calls measure what runs in it.
 */
#include "BenchSession.h"

#include "entry/PluginEntry.h"
#include "helper/CoreInterface.h"
#include "mtl/MtlBaseLib.h"
#include "notify/Notify.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "win/HostPaths.h"
#include "win/UIService.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <time.h>
#include <unistd.h>

namespace BenchSession {

namespace {
std::filesystem::path folder;
} // namespace

void Start() {
  if (!folder.empty()) return;
  DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
  for (int i = 0; i < LibNumberClasses(); ++i) {
    ClassDesc* cd = LibClassDesc(i);
    std::wstring whyNot;
    // A class already in the directory is skipped; only a refused addition throws here.
    if (!GetClassDirectory().FindClass(cd->SuperClassID(), cd->ClassID()) &&
        !GetClassDirectory().AddClass(cd, whyNot))
      throw std::runtime_error("the class directory refused a plug-in class: " + WStr(whyNot).ToUTF8());
  }
  // Initialised as the host does it, so the records learn renames and links
  // through the scene notifications.
  LibInitialize();
  if (!GetKelvaronsInterface()) throw std::runtime_error("the core interface is not registered");
  folder = std::filesystem::temp_directory_path() / ("kv_bench_" + std::to_string(getpid()));
  // The process id keeps concurrent runs apart; a folder left under a reused id is removed first.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  SetMaxIniFilePath((folder / "host.ini").wstring());
  UIService::Get().SetQuietMode(true);
  SetOperationState(Idle);
  ResetScene();
}

const std::filesystem::path& Folder() { return folder; }

void ResetScene() {
  BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET, nullptr);
  GetCOREInterface()->ResetScene();
  BroadcastNotification(NOTIFY_SYSTEM_POST_RESET, nullptr);
  GetCOREInterface()->GetSceneMtls()->DeleteAll();
  // Cleared last, so nothing recorded during the reset or the material deletion stays undoable.
  theHold.ClearUndoBuffer();
}

BOOL PlainMerge(const std::wstring& path) {
  return GetCOREInterface()->MergeFromFile(path.c_str(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_NAMES, nullptr,
                                           MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE, nullptr, 0);
}

// Readings compare only within one thread, so start and end must be taken on the same one.
Clock::time_point Clock::now() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ResetPeakResident() {
  // Writing 5 to clear_refs resets the peak (VmHWM) to the current size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The kernel gives the figure in kB after the six-character label, so 2048 kB becomes 2,097,152
  // bytes.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
  return 0.0;
}

} // namespace BenchSession
