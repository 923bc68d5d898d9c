// The load against its floor: the host's merge of the same file with the
// arguments the load passes, into the same (empty) starting scene. Only the
// merge or the load is timed; the reset around it is not.
#include "BenchSession.h"
#include "SourceScene.h"

#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using BenchSession::Clock;

// Runs step untimed in the empty scene until it runs warm. In a process that
// has done little yet, the first run after the file is written costs about
// four later ones and the second about two (the allocator's pools and the
// caches fill); the rows compare warm runs, so the load and the merge are
// measured alike whichever runs first.
template <class Step>
void WarmUp(Step step) {
  constexpr int kColdRuns = 2;
  for (int i = 0; i < kColdRuns; ++i) {
    BenchSession::ResetScene();
    step();
  }
}

void Plain(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  WarmUp([&] { BenchSession::PlainMerge(path); });
  for (auto _ : state) {
    BenchSession::ResetScene();
    const auto start = Clock::now();
    const BOOL merged = BenchSession::PlainMerge(path);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    if (!merged) state.SkipWithError("the plain merge failed");
  }
  BenchSession::ResetScene();
}

// The reference added to the scene, as a user adds it; its node or null.
INode* AddReference(const std::wstring& path) {
  return GetKelvaronsInterface()->AddKelvaron(WStr(path), WStr(L""), TRUE, TRUE, FALSE, FALSE);
}

void Load(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  WarmUp([&] { AddReference(path); });
  for (auto _ : state) {
    BenchSession::ResetScene();
    const auto start = Clock::now();
    INode* node = AddReference(path);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    auto* helper = node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
    if (!helper || helper->loaded != 1 || helper->refNodes.Count() < state.range(0)) state.SkipWithError("the reference did not load");
  }
  BenchSession::ResetScene();
}

} // namespace

BENCHMARK(Plain)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
