// The scene save. With the reference: a scene holding a loaded reference is
// saved, so its merged content is parked before the write and put back
// after it (the file keeps the helper and its records, not the content).
// Plain: the same content merged as plain nodes and saved as they are. Only
// the save is timed.
#include "BenchSession.h"
#include "SourceScene.h"

#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using BenchSession::Clock;

std::wstring SavedPath(const char* what, benchmark::State& state) {
  return (BenchSession::Folder() / ("saved_" + std::string(what) + std::to_string(state.range(0)) + ".kvs")).wstring();
}

// Saves the scene to path, timed; false when the host's save threw.
bool TimedSave(benchmark::State& state, const std::wstring& path) {
  const auto start = Clock::now();
  try {
    GetCOREInterface()->SaveToFile(path.c_str());
  } catch (...) {
    state.SetIterationTime(BenchSession::SecondsSince(start));
    return false;
  }
  state.SetIterationTime(BenchSession::SecondsSince(start));
  return true;
}

void SaveWithReference(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& source = SourceScene::PathOf(static_cast<int>(state.range(0)));
  const std::wstring saved = SavedPath("reference", state);
  for (auto _ : state) {
    BenchSession::ResetScene();
    INode* node = GetKelvaronsInterface()->AddKelvaron(WStr(source), WStr(L""), TRUE, TRUE, FALSE, FALSE);
    auto* helper = node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
    if (!helper || helper->loaded != 1) {
      state.SkipWithError("the reference did not load");
      break;
    }
    if (!TimedSave(state, saved)) state.SkipWithError("the save failed");
    else if (helper->loaded != 1 || helper->refNodes.Count() < state.range(0))
      state.SkipWithError("the save did not put the reference's content back");
  }
  BenchSession::ResetScene();
}

void SavePlain(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& source = SourceScene::PathOf(static_cast<int>(state.range(0)));
  const std::wstring saved = SavedPath("plain", state);
  for (auto _ : state) {
    BenchSession::ResetScene();
    if (!BenchSession::PlainMerge(source)) {
      state.SkipWithError("the plain merge failed");
      break;
    }
    if (!TimedSave(state, saved)) state.SkipWithError("the save failed");
  }
  BenchSession::ResetScene();
}

} // namespace

BENCHMARK(SaveWithReference)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SavePlain)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
