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

void Plain(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchSession::ResetScene();
    const auto start = Clock::now();
    const BOOL merged = BenchSession::PlainMerge(path);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    if (!merged) state.SkipWithError("the plain merge failed");
  }
  BenchSession::ResetScene();
}

void Load(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchSession::ResetScene();
    const auto start = Clock::now();
    INode* node = GetKelvaronsInterface()->AddKelvaron(WStr(path), WStr(L""), TRUE, TRUE, FALSE, FALSE);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    auto* helper = node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
    if (!helper || helper->loaded != 1 || helper->refNodes.Count() < state.range(0)) state.SkipWithError("the reference did not load");
  }
  BenchSession::ResetScene();
}

} // namespace

BENCHMARK(Plain)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
