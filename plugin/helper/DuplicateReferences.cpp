#include "helper/DuplicateReferences.h"

#include "helper/CoreInterfaceOperations.h"
#include "helper/KelvaronsHelper.h"
#include "helper/UnloadReference.h"
#include "noderef/RefNode.h"
#include "records/RefMaterial.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "ui/ManagerWindow.h"
#include "util/DuplicatedRecords.h"
#include "util/OperationState.h"
#include "util/SceneQueries.h"

#include <vector>

namespace {

struct Source {
  INode* node = nullptr;
  KelvaronsHelper* helper = nullptr;
};

// The helper nodes at the positions given, each position once, in the order
// first given; positions outside the list are skipped.
std::vector<Source> SourcesAt(const Tab<int>& indexes) {
  const INodeTab nodes = GetHelperNodes();
  std::vector<Source> sources;
  for (int index : indexes) {
    if (index < 0 || index >= nodes.Count()) continue;
    auto* helper = dynamic_cast<KelvaronsHelper*>(nodes[index]->GetObjectRef());
    if (!helper) continue;
    bool seen = false;
    for (const Source& source : sources) seen = seen || source.helper == helper;
    if (!seen) sources.push_back({nodes[index], helper});
  }
  return sources;
}

// The records that kept extra references for the clone let them go; the
// list is emptied first, so a failing record is never released twice.
void ReleaseDuplicatedRecords() {
  Tab<ReferenceMaker*>& list = GetDuplicatedRecordList();
  const Tab<ReferenceMaker*> records = list;
  list.SetCount(0);
  for (ReferenceMaker* record : records)
    if (auto* anim = dynamic_cast<RefAnim*>(record)) anim->ReleaseExtraRefs();
}

// Holds the duplicate's changes to its sources. Finish undoes them on the
// normal way (its errors pass on); when the duplicate stops early the
// destructor undoes them, as far as it can, before the error goes on: it
// cannot throw while that error is in flight.
class DuplicateRun {
public:
  DuplicateRun() : kept_(GetOperationState()) {
    SetOperationState(Duplicating);
    GetDuplicatedRecordList().SetCount(0);
  }
  ~DuplicateRun() {
    if (finished_) return;
    if (partial_) Attempt([this] { RestoreChangedRecords(); });
    for (KelvaronsHelper* helper : remembered_) Attempt([helper] { RestoreRefNodes(helper); });
    Attempt([] { ReleaseDuplicatedRecords(); });
    SetOperationState(kept_);
  }
  DuplicateRun(const DuplicateRun&) = delete;
  DuplicateRun& operator=(const DuplicateRun&) = delete;

  // Every record of helper remembers its state. Should one fail, only the
  // records it reached are given back their loaded state.
  void Remember(KelvaronsHelper* helper) {
    partial_ = helper;
    loadedBefore_.SetCount(0);
    for (RefNode* record : helper->refNodes)
      if (record && record->IsLoaded()) loadedBefore_.Append(1, &record);
    RememberOverrides(helper);
    partial_ = nullptr;
    remembered_.push_back(helper);
  }

  void Finish() {
    for (KelvaronsHelper* helper : remembered_) RestoreRefNodes(helper);
    ReleaseDuplicatedRecords();
    finished_ = true;
    SetOperationState(kept_);
  }

private:
  template <class Step>
  static void Attempt(Step step) {
    try {
      step();
    } catch (...) {
      // The duplicate's own error is the one the caller hears of.
    }
  }

  void RestoreChangedRecords() {
    for (RefNode* record : loadedBefore_)
      if (partial_->refNodes.Find(record) >= 0 && !record->IsLoaded()) record->RestoreAfterSave();
  }

  OperationState kept_;
  bool finished_ = false;
  std::vector<KelvaronsHelper*> remembered_;
  KelvaronsHelper* partial_ = nullptr;
  Tab<RefNode*> loadedBefore_;
};

// The helpers among the copies, in order, each once.
Tab<KelvaronsHelper*> ClonedHelpers(const INodeTab& copies) {
  Tab<KelvaronsHelper*> helpers;
  for (INode* node : copies) {
    Object* object = node ? node->GetObjectRef() : nullptr;
    if (!object || object->ClassID() != KELVARONS_HELPER_CLASS_ID) continue;
    KelvaronsHelper::AppendUniqueHelper(helpers, static_cast<KelvaronsHelper*>(object));
  }
  return helpers;
}

} // namespace

void RestoreRefNodes(KelvaronsHelper* helper) {
  for (int i = 0; i < helper->refNodes.Count(); ++i)
    if (RefNode* record = helper->refNodes[i]) record->RestoreAfterSave();
}

void DuplicateReferences(const Tab<int>& indexes) {
  Tab<KelvaronsHelper*> copies;
  {
    DuplicateRun run;
    const std::vector<Source> sources = SourcesAt(indexes);
    for (const Source& source : sources) run.Remember(source.helper);

    // The helper nodes and what local objects use of their content; the
    // records' clones take over everything else when the copies load.
    INodeTab originals;
    for (const Source& source : sources) {
      if (originals.Find(source.node) < 0) originals.Append(1, &source.node);
      for (int i = 0; i < source.helper->refNodes.Count(); ++i)
        if (RefNode* record = source.helper->refNodes[i]) record->CollectLocalDependentNode(originals);
      for (int i = 0; i < source.helper->refMaterials.Count(); ++i)
        if (RefMaterial* record = source.helper->refMaterials[i]) record->CallPreOverrideHooks(originals);
    }
    INodeTab cloned;
    if (originals.Count() > 0)
      GetCOREInterface()->CloneNodes(originals, Point3(0.0f, 0.0f, 0.0f), false, NODE_COPY, nullptr, &cloned);
    copies = ClonedHelpers(cloned);
    run.Finish();
  }
  for (KelvaronsHelper* copy : copies) copy->Reload();
  RefreshManagerIfVisible();
}
