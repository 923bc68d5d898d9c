// The reload against its floor. Reload: a loaded reference whose every tenth
// merged node was edited (renamed, wire colour, another material, its
// modifier switched off, a local modifier added) is reloaded through the
// core interface; the same without any edit; the unload alone. Floor: what
// any reload must do at least, deleting the merged nodes and merging the
// file again as the load does. Only those are timed.
#include "BenchSession.h"
#include "LocalEdits.h"
#include "SourceScene.h"

#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using BenchSession::Clock;

// Loads the reference of state.range(0) nodes into the scene; its helper,
// or null (the state told) when it did not load.
KelvaronsHelper* LoadReference(benchmark::State& state) {
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  INode* node = GetKelvaronsInterface()->AddKelvaron(WStr(path), WStr(L""), TRUE, TRUE, FALSE, FALSE);
  auto* helper = node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
  if (!helper || helper->loaded != 1) {
    state.SkipWithError("the reference did not load");
    return nullptr;
  }
  return helper;
}

// The reload of the first reference, timed; with edited, every tenth node
// edited first and checked to keep its edits. The peak resident memory of
// the whole scene (load, edits, reload) is reported in MB.
void TimeReload(benchmark::State& state, bool edited) {
  BenchSession::Start();
  SourceScene::PathOf(static_cast<int>(state.range(0)));
  double peak = 0;
  for (auto _ : state) {
    BenchSession::ResetScene();
    BenchSession::ResetPeakResident();
    KelvaronsHelper* helper = LoadReference(state);
    if (!helper) break;
    if (edited) LocalEdits::EditEveryTenth(helper);
    Tab<int> first;
    first.Append(0);
    const auto start = Clock::now();
    GetKelvaronsInterface()->ReloadKelvarons(&first);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    peak = std::max(peak, BenchSession::PeakResidentBytes());
    if (helper->loaded != 1 || helper->refNodes.Count() < state.range(0)) state.SkipWithError("the reload failed");
    else if (edited && LocalEdits::EditedNodes() * 10 < state.range(0))
      state.SkipWithError(("the reload kept the local edits of " + std::to_string(LocalEdits::EditedNodes()) + " nodes").c_str());
  }
  state.counters["peak_mb"] = peak / (1024.0 * 1024.0);
  BenchSession::ResetScene();
}

void Reload(benchmark::State& state) { TimeReload(state, true); }

// What a user waits for most: a reload with no local edit at all.
void ReloadUnedited(benchmark::State& state) { TimeReload(state, false); }

// The unload alone: the merged nodes deleted and the records kept.
void Unload(benchmark::State& state) {
  BenchSession::Start();
  SourceScene::PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchSession::ResetScene();
    KelvaronsHelper* helper = LoadReference(state);
    if (!helper) break;
    const auto start = Clock::now();
    const int deleted = helper->Unload();
    state.SetIterationTime(BenchSession::SecondsSince(start));
    if (helper->loaded != 0 || deleted < state.range(0)) state.SkipWithError("the unload failed");
  }
  BenchSession::ResetScene();
}

void ReloadFloor(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchSession::ResetScene();
    if (!BenchSession::PlainMerge(path)) {
      state.SkipWithError("the plain merge failed");
      break;
    }
    INodeTab merged;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      merged.Append(1, &n);
      return true;
    });
    const auto start = Clock::now();
    GetCOREInterface()->DeleteNodes(merged);
    const BOOL again = BenchSession::PlainMerge(path);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    if (!again) state.SkipWithError("the plain merge failed");
  }
  BenchSession::ResetScene();
}

} // namespace

BENCHMARK(Reload)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadUnedited)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Unload)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadFloor)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
