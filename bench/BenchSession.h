// BenchSession: the session every benchmark runs in. The plug-in attached
// and initialised with its classes in the class directory, quiet mode on (no
// dialog waits), the host's INI file and the generated scene files in a
// temporary folder.
#pragma once

#include "core/HostTypes.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace BenchSession {

// Attaches and initialises the plug-in and prepares the folder; later calls
// do nothing.
void Start();
// The temporary folder of this run.
const std::filesystem::path& Folder();
// As a user's reset: an empty scene, library and undo buffer.
void ResetScene();
// The host's merge of the file with exactly the arguments the load passes.
BOOL PlainMerge(const std::wstring& path);

// The calling thread's processor time: the benchmarks share their machine, and
// what they measure runs on one thread, so time spent waiting for a core is
// not the code's.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<Clock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};
// The seconds since start, for a benchmark that times its own iterations.
double SecondsSince(Clock::time_point start);

// The process's peak resident memory is set back to what it holds now
// (Linux), so that PeakResidentBytes tells the peak of what runs after.
void ResetPeakResident();
// The peak resident memory since the last ResetPeakResident (or the start),
// in bytes; 0 where the system does not tell it.
double PeakResidentBytes();

} // namespace BenchSession
