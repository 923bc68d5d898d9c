// Several references in one scene: k references of 1,000 nodes each (files
// that differ only in their names), every tenth merged node of each edited
// as the reload benchmark does, then all k reloaded in one call. Timed: the
// k loads together, and the reload of all; the peak resident memory of the
// scene with its reload is reported in MB. The load walks the scene tree
// twice, so both grow with k times the scene.
#include "BenchSession.h"
#include "LocalEdits.h"
#include "SourceScene.h"

#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "scene/INode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using BenchSession::Clock;

constexpr int kNodesPerReference = 1000;

// Writes the files of k references. Before any scene is built: writing a
// file resets the scene.
void WriteSources(int k) {
  for (int i = 0; i < k; ++i) SourceScene::PathOf(kNodesPerReference, i + 1);
}

// Loads k references (their files written) into the (reset) scene; their
// helpers, or an empty list when one did not load.
std::vector<KelvaronsHelper*> LoadReferences(int k) {
  std::vector<KelvaronsHelper*> helpers;
  for (int i = 0; i < k; ++i) {
    const std::wstring& path = SourceScene::PathOf(kNodesPerReference, i + 1);
    INode* node = GetKelvaronsInterface()->AddKelvaron(WStr(path), WStr(L""), TRUE, TRUE, FALSE, FALSE);
    auto* helper = node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
    if (!helper || helper->loaded != 1) return {};
    helpers.push_back(helper);
  }
  return helpers;
}

bool AllLoaded(const std::vector<KelvaronsHelper*>& helpers) {
  for (KelvaronsHelper* helper : helpers)
    if (helper->loaded != 1 || helper->refNodes.Count() < kNodesPerReference) return false;
  return true;
}

void SeveralLoad(benchmark::State& state) {
  BenchSession::Start();
  const int k = static_cast<int>(state.range(0));
  WriteSources(k);
  for (auto _ : state) {
    BenchSession::ResetScene();
    const auto start = Clock::now();
    const std::vector<KelvaronsHelper*> helpers = LoadReferences(k);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    if (static_cast<int>(helpers.size()) != k || !AllLoaded(helpers)) state.SkipWithError("a reference did not load");
  }
  BenchSession::ResetScene();
}

void SeveralReload(benchmark::State& state) {
  BenchSession::Start();
  const int k = static_cast<int>(state.range(0));
  WriteSources(k);
  double peak = 0;
  for (auto _ : state) {
    BenchSession::ResetScene();
    BenchSession::ResetPeakResident();
    const std::vector<KelvaronsHelper*> helpers = LoadReferences(k);
    if (static_cast<int>(helpers.size()) != k) {
      state.SkipWithError("a reference did not load");
      break;
    }
    for (KelvaronsHelper* helper : helpers) LocalEdits::EditEveryTenth(helper);
    Tab<int> all;
    for (int i = 0; i < k; ++i) all.Append(i);
    const auto start = Clock::now();
    GetKelvaronsInterface()->ReloadKelvarons(&all);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    peak = std::max(peak, BenchSession::PeakResidentBytes());
    if (!AllLoaded(helpers)) state.SkipWithError("a reload failed");
    else if (LocalEdits::EditedNodes() * 10 < k * kNodesPerReference)
      state.SkipWithError("the reload lost local edits");
  }
  state.counters["peak_mb"] = peak / (1024.0 * 1024.0);
  BenchSession::ResetScene();
}

} // namespace

BENCHMARK(SeveralLoad)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SeveralReload)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
