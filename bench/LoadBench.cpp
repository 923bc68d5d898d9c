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

#include <chrono>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

void SetTime(benchmark::State& state, Clock::time_point start) {
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
}

void Plain(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchSession::ResetScene();
    const auto start = Clock::now();
    const BOOL merged = GetCOREInterface()->MergeFromFile(path.c_str(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_NAMES,
                                                          nullptr, MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE,
                                                          nullptr, 0);
    SetTime(state, start);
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
    SetTime(state, start);
    auto* helper = node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
    if (!helper || helper->loaded != 1 || helper->refNodes.Count() < state.range(0)) state.SkipWithError("the reference did not load");
  }
  BenchSession::ResetScene();
}

} // namespace

BENCHMARK(Plain)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
