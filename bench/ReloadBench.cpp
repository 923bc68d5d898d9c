// The reload against its floor. Reload: a loaded reference whose every tenth
// merged node was edited (renamed, wire colour, another material, its
// modifier switched off, a local modifier added) is reloaded through the
// core interface. Floor: what any reload must do at least, deleting the
// merged nodes and merging the file again as the load does. Only those are
// timed.
#include "BenchSession.h"
#include "LocalEdits.h"
#include "SourceScene.h"

#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using BenchSession::Clock;

void Reload(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchSession::ResetScene();
    INode* node = GetKelvaronsInterface()->AddKelvaron(WStr(path), WStr(L""), TRUE, TRUE, FALSE, FALSE);
    auto* helper = node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
    if (!helper || helper->loaded != 1) {
      state.SkipWithError("the reference did not load");
      break;
    }
    LocalEdits::EditEveryTenth(helper);
    Tab<int> first;
    first.Append(0);
    const auto start = Clock::now();
    GetKelvaronsInterface()->ReloadKelvarons(&first);
    state.SetIterationTime(BenchSession::SecondsSince(start));
    if (helper->loaded != 1 || helper->refNodes.Count() < state.range(0)) state.SkipWithError("the reload failed");
    else if (LocalEdits::EditedNodes() * 10 < state.range(0))
      state.SkipWithError(("the reload kept the local edits of " + std::to_string(LocalEdits::EditedNodes()) + " nodes").c_str());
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
BENCHMARK(ReloadFloor)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
