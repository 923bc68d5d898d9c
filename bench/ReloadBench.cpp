// The reload against its floor. Reload: a loaded reference whose every tenth
// merged node was edited (renamed, wire colour, another material, its
// modifier switched off, a local modifier added) is reloaded through the
// core interface. Floor: what any reload must do at least, deleting the
// merged nodes and merging the file again as the load does. Only those are
// timed.
#include "BenchSession.h"
#include "SourceScene.h"

#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "mtl/StdMtl.h"
#include "noderef/RefNode.h"
#include "objects/BendModifier.h"
#include "objects/IDerivedObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void SetTime(benchmark::State& state, Clock::time_point start) {
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
}

BOOL PlainMerge(const std::wstring& path) {
  return GetCOREInterface()->MergeFromFile(path.c_str(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_NAMES, nullptr,
                                           MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE, nullptr, 0);
}

void EditEveryTenth(KelvaronsHelper* helper) {
  auto* local = new StdMtl();
  local->SetName(L"LocalMaterial");
  for (int i = 0; i < helper->refNodes.Count(); i += 10) {
    INode* node = helper->refNodes[i] ? helper->refNodes[i]->GetNode() : nullptr;
    if (!node) continue;
    node->SetName((std::wstring(node->GetName()) + L"_edited").c_str());
    node->SetWireColor(0x00FF8000);
    node->SetMtl(local);
    if (auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef()); derived && derived->NumModifiers() > 0)
      derived->GetModifier(0)->DisableMod();
    GetCOREInterface()->AddModifier(*node, *new BendModifier());
  }
}

int EditedNodes() {
  int edited = 0;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    const std::wstring name = node->GetName();
    if (name.ends_with(L"_edited")) ++edited;
    return true;
  });
  return edited;
}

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
    EditEveryTenth(helper);
    Tab<int> first;
    first.Append(0);
    const auto start = Clock::now();
    GetKelvaronsInterface()->ReloadKelvarons(&first);
    SetTime(state, start);
    if (helper->loaded != 1 || helper->refNodes.Count() < state.range(0)) state.SkipWithError("the reload failed");
    else if (EditedNodes() * 10 < state.range(0))
      state.SkipWithError(("the reload kept the local edits of " + std::to_string(EditedNodes()) + " nodes").c_str());
  }
  BenchSession::ResetScene();
}

void ReloadFloor(benchmark::State& state) {
  BenchSession::Start();
  const std::wstring& path = SourceScene::PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchSession::ResetScene();
    if (!PlainMerge(path)) {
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
    const BOOL again = PlainMerge(path);
    SetTime(state, start);
    if (!again) state.SkipWithError("the plain merge failed");
  }
  BenchSession::ResetScene();
}

} // namespace

BENCHMARK(Reload)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadFloor)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
