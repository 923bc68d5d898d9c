// The timings and file commands among the core interface's developer test
// commands.
#include "helper/DeveloperActions.h"

#include "objects/Object.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/Listener.h"
#include "util/HostWindows.h"
#include "util/MaxScript.h"
#include "util/OpenMaxFileDialog.h"
#include "util/SceneQueries.h"
#include "win/Timer.h"

namespace {

// The script text in the first loop holds the reset twice, so 100000 rounds make 200000 script
// resets in TimeA against 100000 CloseParticleView calls in TimeB.
constexpr int kParticleViewRounds = 100000;
constexpr int kBaseObjectRounds = 1000000;

using MaxSDK::PerformanceTools::Timer;

// The format needs exactly one floating-point conversion, because seconds is the only argument
// passed on.
void PrintAndFlush(const MCHAR* format, double seconds) {
  the_listener->printf(format, seconds);
  the_listener->flush();
}

} // namespace

void TimeParticleViewResets() {
  Timer timer;
  timer.StartTimer();
  for (int i = 0; i < kParticleViewRounds; ++i)
    RunMAXScript(L"particleFlow.resetParticleView();particleFlow.resetParticleView();");
  const double timeA = timer.EndTimer();
  timer.StartTimer();
  for (int i = 0; i < kParticleViewRounds; ++i) CloseParticleView();
  const double timeB = timer.EndTimer();
  the_listener->printf(L"\nTimeA: %f - TimeB: %f\n", timeA, timeB);
  the_listener->flush();
}

void OpenMaxFileTimed() {
  WStr file;
  if (!GetOpenMaxFileNames(file, L"Open Max File", nullptr)) return;
  // Started only once a file is chosen, so the time the user spends in the dialog stays out of the
  // figure.
  Timer timer;
  timer.StartTimer();
  GetCOREInterface()->LoadFromFile(file);
  PrintAndFlush(L"\nOpen Max File Time: %f\n", timer.EndTimer());
}

void MergeMaxFileTimed() {
  WStr file;
  if (!GetOpenMaxFileNames(file, L"Merge Max File", nullptr)) return;
  Timer timer;
  timer.StartTimer();
  GetCOREInterface()->MergeFromFile(file, TRUE, FALSE, TRUE, MERGE_DUPS_KEEP_NAMES, nullptr,
                                    MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE, nullptr, 0);
  // EndTimer runs while the arguments are evaluated, before anything prints, so the listener
  // output is not measured.
  PrintAndFlush(L"\nMerge Max File Time: %f\n", timer.EndTimer());
}

void SaveMaxFileTimed() {
  const MSTR file = GetCOREInterface()->GetCurFilePath();
  // Without a current path there is nothing to save to, and the command ends without printing.
  if (file.Length() == 0) return;
  Timer timer;
  timer.StartTimer();
  GetCOREInterface()->SaveToFile(file);
  PrintAndFlush(L"\nSave Max File Time: %f\n", timer.EndTimer());
}

void TimeBaseObjectLookups() {
  INode* node = GetCOREInterface()->GetINodeByName(L"Sphere001");
  if (!node) return;
  Timer timer;
  timer.StartTimer();
  for (int i = 0; i < kBaseObjectRounds; ++i) {
    Object* base = GetBaseObject(node);
    // A round without a base object still counts as one of the 1000000 lookups.
    if (!base) continue;
    (void)base->SuperClassID();
    (void)base->ClassID();
  }
  PrintAndFlush(L"\nthe Time: %f\n", timer.EndTimer());
}

// Both name lookups finish before the timer starts, so the figure holds only the cost of starting
// and stopping it.
void TimeEmptyInterval() {
  (void)GetCOREInterface()->GetINodeByName(L"Sphere001");
  (void)GetCOREInterface()->GetINodeByName(L"Sphere002");
  Timer timer;
  timer.StartTimer();
  PrintAndFlush(L"\nthe Time: %f\n", timer.EndTimer());
}
