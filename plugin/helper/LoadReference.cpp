#include "helper/LoadReference.h"

#include "helper/BatchBracket.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadNotifications.h"
#include "helper/LoadCalls.h"
#include "helper/MergeReferenceFile.h"
#include "helper/MergedLayer.h"
#include "helper/NodeNameTable.h"
#include "helper/ReferenceLayers.h"
#include "noderef/RefNode.h"
#include "records/RefAnim.h"
#include "records/RefMaterial.h"
#include "util/ErrorReport.h"
#include "util/NameNumbering.h"
#include "util/OperationState.h"
#include "util/PhaseTimes.h"
#include "util/SessionFlags.h"
#include "util/Settings.h"
#include "util/StepLabels.h"

#include "entry/ClassIds.h"
#include "mtl/MtlBaseLib.h"
#include "notify/Notify.h"
#include "assets/AssetUser.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "scene/NetServer.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "undo/SystemSetting.h"
#include "win/Cursor.h"
#include "win/HostPaths.h"
#include "win/Timer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The proxy's asset while the proxy stands in (in the render, or in the
// viewport), else the main file's.
MSTR ChooseReferenceFile(KelvaronsHelper* helper) {
  const bool rendering = IsRendering() || IsNetServer();
  const bool proxy = helper->GetParamInt(rendering ? PB_USE_PROXY_IN_RENDER : PB_USE_PROXY_IN_VIEWPORT) != 0;
  MSTR path;
  helper->pblock->GetAssetUser(proxy ? PB_PROXY_FILE_NAME : PB_FILE_NAME, 0).GetFullFilePath(path);
  return path;
}

FILETIME ReadReferenceFileTime(const MSTR& path) {
  FILETIME time;
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(ToNativePath(NormalizeReferencePath(path).str()), ec);
  if (ec) return time;
  using namespace std::chrono;
  // 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
  constexpr long long kEpochDelta = 116444736000000000LL;
  const auto sinceUnix = duration_cast<nanoseconds>(file_clock::to_sys(written).time_since_epoch()).count();
  const unsigned long long ticks = static_cast<unsigned long long>(sinceUnix / 100 + kEpochDelta);
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

namespace {

// The load's tables and the notification handlers that keep them current;
// every registration ends when the load does, whichever way it ends.
class LoadTables {
public:
  LoadTables() = default;
  LoadTables(const LoadTables&) = delete;
  LoadTables& operator=(const LoadTables&) = delete;
  ~LoadTables() {
    UnregisterNodeHandlers();
    UnregisterLayerHandlers();
    FreeLayers();
  }

  void RegisterLayerHandlers() {
    RegisterNotification(LoadLayerDeletedCallback, &layers, NOTIFY_LAYER_DELETED);
    RegisterNotification(LoadLayerNodeDeletedCallback, &layers, NOTIFY_SCENE_PRE_DELETED_NODE);
    layerHandlers_ = true;
  }
  void UnregisterLayerHandlers() {
    if (!layerHandlers_) return;
    layerHandlers_ = false;
    UnRegisterNotification(LoadLayerDeletedCallback, &layers, NOTIFY_LAYER_DELETED);
    UnRegisterNotification(LoadLayerNodeDeletedCallback, &layers, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  void RegisterNodeHandlers() {
    RegisterNotification(LoadNodeDeletedCallback, &nodesToDelete, NOTIFY_SCENE_PRE_DELETED_NODE);
    RegisterNotification(LoadNodeDeletedCallback, &merged, NOTIFY_SCENE_PRE_DELETED_NODE);
    RegisterNotification(LoadNodeAddedCallback, &merged, NOTIFY_SCENE_ADDED_NODE);
    nodeHandlers_ = true;
  }
  void UnregisterNodeHandlers() {
    if (!nodeHandlers_) return;
    nodeHandlers_ = false;
    UnRegisterNotification(LoadNodeDeletedCallback, &nodesToDelete, NOTIFY_SCENE_PRE_DELETED_NODE);
    UnRegisterNotification(LoadNodeDeletedCallback, &merged, NOTIFY_SCENE_PRE_DELETED_NODE);
    UnRegisterNotification(LoadNodeAddedCallback, &merged, NOTIFY_SCENE_ADDED_NODE);
  }
  void FreeLayers() {
    for (int i = 0; i < layers.Count(); ++i) delete layers[i];
    layers.SetCount(0);
  }

  // Resumes a suspended hold for the rest of the load.
  void ResumeHold() {
    if (!theHold.IsSuspended()) return;
    theHold.Resume();
    resumed_ = true;
  }
  void SuspendHoldAgain() {
    if (!resumed_) return;
    resumed_ = false;
    theHold.Suspend();
  }

  LoadNodeList merged;
  LoadNodeList nodesToDelete;
  Tab<MergedLayer*> layers;
  Tab<ILayer*> snapshot;
  Tab<Mtl*> newMaterials;

private:
  bool layerHandlers_ = false;
  bool nodeHandlers_ = false;
  bool resumed_ = false;
};

void TakeLayerSnapshot(Tab<ILayer*>& snapshot) {
  ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
  for (int i = 1; i < manager->GetLayerCount(); ++i) {
    ILayer* layer = manager->GetLayer(i);
    snapshot.Append(1, &layer);
  }
}

// Nested references that came with the file are merged for good; their
// helper nodes leave the merged nodes.
void FlattenNestedReferences(KelvaronsHelper* helper, LoadNodeList& merged) {
  for (int i = merged.Count() - 1; i >= 0; --i) {
    if (i >= merged.Count()) continue;
    INode* node = merged[i];
    // Only a helper answers the helper's class id: the cast, which costs a
    // walk of the class tree when it fails, is asked of nothing else.
    Object* object = node->GetObjectRef();
    auto* nested = object && object->ClassID() == KELVARONS_HELPER_CLASS_ID
                       ? dynamic_cast<KelvaronsHelper*>(object)
                       : nullptr;
    if (!nested) continue;
    if (helper->nestedNeedsRenderSwap == 0 && NeedsRenderSwap(nested)) helper->nestedNeedsRenderSwap = 1;
    MergeNestedReference(nested);
    merged.Remove(node);
  }
}

// The layers of the merged nodes (not the default layer "0"), one record
// each; byLayer finds a layer's record.
void CollectMergedLayers(LoadTables& tables, std::unordered_map<ILayer*, MergedLayer*>& byLayer) {
  for (int i = 0; i < tables.merged.Count(); ++i) {
    INode* node = tables.merged[i];
    // A layer is the one class registered under the layer's superclass and
    // class id: a file can put other objects in the slot, and a class of
    // another superclass may share the class id.
    ReferenceTarget* held = node->GetReference(INode::LAYER_REF);
    auto* layer = held && held->SuperClassID() == LAYER_CLASS_ID && held->ClassID() == LAYER_OBJECT_CLASS_ID
                      ? static_cast<ILayer*>(held)
                      : nullptr;
    if (!layer || layer->GetName() == L"0") continue;
    MergedLayer*& record = byLayer[layer];
    if (!record) {
      record = new MergedLayer(layer, tables.snapshot);
      tables.layers.Append(1, &record);
    }
    record->nodes.Append(1, &node);
  }
}

// The parents of the records, including those of the records this appends;
// a layer that existed before keeps a parent the helper already holds out.
void CollectParentLayers(KelvaronsHelper* helper, LoadTables& tables,
                         std::unordered_map<ILayer*, MergedLayer*>& byLayer) {
  for (int i = 0; i < tables.layers.Count(); ++i) {
    MergedLayer* record = tables.layers[i];
    ILayer* parent = record->layer ? record->layer->GetParentLayer() : nullptr;
    if (!parent || byLayer.count(parent)) continue;
    if (record->existedBefore && IsDependentOf(helper, parent)) continue;
    MergedLayer* parentRecord = new MergedLayer(parent, tables.snapshot);
    byLayer[parent] = parentRecord;
    tables.layers.Append(1, &parentRecord);
  }
}

// Each material of a merged node without a record: the first record of that
// captured name that this load has not bound yet is re-targeted to it, or it
// gets a new record. Two merged materials of one name are two materials, so
// each keeps a record of its own; a record is never taken from the material
// it was just bound to.
void MatchMaterials(KelvaronsHelper* helper, LoadTables& tables) {
  struct Candidates {
    std::vector<int> unbound; // records from before this load, in order
    std::size_t next = 0;
  };
  std::unordered_map<std::wstring, Candidates> byName;
  for (int i = 0; i < helper->refMaterials.Count(); ++i)
    if (RefMaterial* record = helper->refMaterials[i]) byName[record->GetName().str()].unbound.push_back(i);
  std::unordered_set<RefMaterial*> bound;
  for (int i = 0; i < tables.merged.Count(); ++i) {
    Mtl* mtl = tables.merged[i]->GetMtl();
    if (!mtl) continue;
    if (RefBase* found = FindRefBase(mtl)) {
      // A sub-material's record that its multi/sub material's record moved
      // onto the fresh sub-material is matched all the same: its local name
      // and edits are put back as for any other.
      RefMaterial* moved = AsRefMaterial(found);
      if (moved && moved->GetOwner() == helper && bound.insert(moved).second) moved->Update(mtl);
      continue;
    }
    tables.newMaterials.Append(1, &mtl);
    Candidates& candidates = byName[mtl->GetName().str()];
    RefMaterial* match = nullptr;
    while (!match && candidates.next < candidates.unbound.size()) {
      const int at = candidates.unbound[candidates.next++];
      if (at < helper->refMaterials.Count()) match = helper->refMaterials[at];
    }
    if (match) {
      match->Update(mtl);
      bound.insert(match);
    } else {
      helper->AddRefMaterial(mtl);
      if (RefMaterial* made = FindRefMaterial(mtl)) bound.insert(made);
    }
  }
}

// Merged nodes whose names the helper keeps as deleted move to the nodes to
// delete (names stay listed).
void CollectNodesToDelete(KelvaronsHelper* helper, LoadTables& tables) {
  std::unordered_set<std::wstring> names;
  for (int i = 0; i < helper->NodesToDelete.Count(); ++i)
    if (helper->NodesToDelete[i]) names.insert(helper->NodesToDelete[i]->str());
  if (names.empty()) return;
  for (int i = tables.merged.Count() - 1; i >= 0; --i) {
    INode* node = tables.merged[i];
    if (!names.count(node->GetName())) continue;
    if (node->IsGroupMember()) node->SetGroupMember(FALSE);
    tables.nodesToDelete.Append(node);
  }
  for (int i = 0; i < tables.nodesToDelete.Count(); ++i) tables.merged.Remove(tables.nodesToDelete[i]);
}

// A record's name as the table reads it, without a copy.
std::wstring_view NameText(const MSTR& name) { return {name.data(), static_cast<std::size_t>(name.Length())}; }

// Matches each merged node to a record of its name: the first such record
// among those that were there before this step that is not loaded. Passing a
// loaded one of that name, or a record this load created with that name,
// means two merged nodes share the name. Answers whether that happened.
bool MatchNodes(KelvaronsHelper* helper, LoadNodeList& merged) {
  struct Candidates {
    int next = -1;            // the first entry below c not passed yet, or -1
    bool passedLoaded = false;
    bool created = false;     // a record this load created is loaded
  };
  const int c = helper->refNodes.Count();
  // The entries below c of one name, chained in order: sameName[i] follows i.
  std::vector<int> sameName(static_cast<std::size_t>(c), -1);
  NodeNameTable<Candidates> byName(static_cast<std::size_t>(c + merged.Count()));
  for (int i = c - 1; i >= 0; --i) {
    if (RefNode* record = helper->refNodes[i]) {
      Candidates& candidates = byName.Insert(NameText(record->GetRecordName()));
      sameName[static_cast<std::size_t>(i)] = candidates.next;
      candidates.next = i;
    }
  }
  int counted = c;
  bool duplicateNames = false;
  for (int i = 0; i < merged.Count(); ++i) {
    INode* node = merged[i];
    if (FindRefBase(node)) continue;
    for (; counted < helper->refNodes.Count(); ++counted) {
      RefNode* record = helper->refNodes[counted];
      if (record && record->IsLoaded()) byName.Insert(NameText(record->GetRecordName())).created = true;
    }
    RefNode* match = nullptr;
    if (Candidates* candidates = byName.Find(node->GetName())) {
      while (candidates->next >= 0) {
        const int at = candidates->next;
        RefNode* record = at < helper->refNodes.Count() ? helper->refNodes[at] : nullptr;
        if (record && !record->IsLoaded()) {
          match = record;
          break;
        }
        if (record) candidates->passedLoaded = true;
        candidates->next = sameName[static_cast<std::size_t>(at)];
      }
      if (candidates->passedLoaded || candidates->created) duplicateNames = true;
    }
    if (match) match->Update(node);
    else helper->AddRefNode(node);
  }
  return duplicateNames;
}

// The links the user made to merged nodes, once more now that every record
// holds its node: each record put its node under its recorded parent and its
// local children under its node as it was matched, and a node still above
// the new parent then (its own link not made yet) refused the link. With
// every linked node at the root first, no link of a valid tree is refused;
// local children go back last, under the nodes in their final places.
void RelinkOverriddenLinks(KelvaronsHelper* helper) {
  std::vector<RefNode*> linked;
  std::vector<RefNode*> parents;
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    if (!record || !record->GetNode()) continue;
    if (record->TestOverrideFlag(OverrideParent)) linked.push_back(record);
    if (record->TestOverrideFlag(OverrideChildren)) parents.push_back(record);
  }
  for (RefNode* record : linked) record->GetNode()->Detach(0, 0);
  for (RefNode* record : linked) record->RelinkToRecordedParent();
  for (RefNode* record : parents) record->RelinkRecordedChildren();
}

void ApplyNamePrefixes(KelvaronsHelper* helper) {
  if (!helper->GetParamInt(PB_USE_NAME_PREFIX)) return;
  const MSTR prefix = KelvaronsHelper::GetHelperNodeName(helper);
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    if (record && record->GetTarget()) record->ApplyNamePrefix(prefix.data());
  }
  for (int i = 0; i < helper->refMaterials.Count(); ++i) {
    RefMaterial* record = helper->refMaterials[i];
    if (record && record->GetTarget()) record->ApplyNamePrefix(prefix.data());
  }
}

// The new materials join the scene material library; one whose name an entry
// has takes the next free number first, and its record learns the new name.
// Every name a renaming reaches keeps its material's name stem, so only the
// entries sharing a stem with a new material are read: the library holds
// every other reference's materials, which a load must not copy each time.
void AddMaterialsToLibrary(const Tab<Mtl*>& materials) {
  // Every entry's stem is looked up, most of them other references': a
  // plain multiplicative hash over the characters costs a few steps each,
  // the standard library's byte hash several times that.
  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const {
      std::uint64_t hash = 0xcbf29ce484222325ull;
      for (const wchar_t c : s) hash = (hash ^ static_cast<std::uint64_t>(c)) * 0x100000001b3ull;
      return static_cast<std::size_t>(hash);
    }
  };
  const auto nameOf = [](MtlBase* mtl) {
    const MSTR& name = mtl->GetName();
    return std::wstring_view(name.data(), static_cast<std::size_t>(name.Length()));
  };
  MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
  std::unordered_set<std::wstring, ViewHash, std::equal_to<>> stems;
  for (Mtl* mtl : materials)
    if (mtl) stems.emplace(NameStem(nameOf(mtl)));
  if (stems.empty()) return;
  std::unordered_set<std::wstring> names;
  for (int i = 0; i < lib->Count(); ++i) {
    MtlBase* entry = (*lib)[i];
    if (!entry) continue;
    const std::wstring_view name = nameOf(entry);
    if (stems.find(NameStem(name)) != stems.end()) names.emplace(name);
  }
  std::unordered_set<Mtl*> added;
  for (Mtl* mtl : materials) {
    if (!mtl || added.count(mtl) || lib->FindMtl(mtl) >= 0) continue;
    WStr name = mtl->GetName();
    bool renamed = false;
    for (int tries = 0; tries < 100000 && names.count(name.str()); ++tries) {
      IncrementNameNumber(name);
      renamed = true;
    }
    if (renamed) {
      mtl->SetName(name);
      mtl->NotifyDependents(FOREVER, 0, REFMSG_KV_MATERIAL_RENAMED, REFRECORD_SUPER_CLASS_ID, FALSE);
    }
    lib->Add(mtl);
    names.insert(mtl->GetName().str());
    added.insert(mtl);
  }
}

// The layers the failed merge brought, now that its nodes are gone.
void RemoveLayersOfFailedLoad(const Tab<ILayer*>& snapshot) {
  try {
    RemoveNewEmptyLayers(snapshot);
  } catch (...) {
    // The failure has been told; what cannot be cleaned up stays.
  }
}

} // namespace

BOOL IsDependentOf(ReferenceMaker* maker, ReferenceTarget* target) {
  if (!maker || !target) return FALSE;
  for (ReferenceMaker* dependent : target->Dependents())
    if (dependent == maker) return TRUE;
  return FALSE;
}

namespace {

// The records of table that carry no override, and the null entries, leave
// it; the helper's reference to each goes first, from the last entry to the
// first. Entries are emptied in place and the table closes up once at the
// end, keeping its order: closing it up after each entry moved every later
// entry again, which made the pruning of a large reference quadratic. What
// handlers do meanwhile stays: an entry they empty after the walk passed it
// is kept (empty), as is one they append.
template <class Record>
void PruneRecords(KelvaronsHelper* helper, Tab<Record*>& table, int (KelvaronsHelper::*slotOf)(int) const) {
  const int count = table.Count();
  std::vector<bool> dropped(static_cast<std::size_t>(count), false);
  for (int i = count - 1; i >= 0; --i) {
    if (i >= table.Count()) continue;
    Record* record = table[i];
    if (record && record->IsOverridden()) continue;
    dropped[static_cast<std::size_t>(i)] = true;
    if (record) helper->DeleteReference((helper->*slotOf)(i));
  }
  int kept = 0;
  for (int i = 0; i < table.Count(); ++i)
    if (i >= count || !dropped[static_cast<std::size_t>(i)]) table[kept++] = table[i];
  table.SetCount(kept);
}

} // namespace

void PruneRefNodes(KelvaronsHelper* helper) { PruneRecords(helper, helper->refNodes, &KelvaronsHelper::RefNodeRefIndex); }

void PruneRefMaterials(KelvaronsHelper* helper) {
  PruneRecords(helper, helper->refMaterials, &KelvaronsHelper::RefMaterialRefIndex);
}

BOOL LoadReference(KelvaronsHelper* helper) {
  if (!helper || helper->loaded || !helper->pblock) return FALSE;
  BroadcastNotification(NOTIFY_KV_PRE_LOAD, helper);
  if (!helper->GetParamInt(PB_ACTIVE)) {
    BroadcastNotification(NOTIFY_KV_POST_LOAD, helper);
    return FALSE;
  }

  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const OperationState stateBefore = GetOperationState();
  SetOperationState(Loading);
  const BOOL ownBracket = !BatchBracket::IsOpen();
  if (ownBracket) BatchBracket::PreProcess();
  helper->nestedNeedsRenderSwap = 0;

  int step = StepNone;
  BOOL result = FALSE;
  bool duplicateNames = false;
  double mergeTime = 0.0;
  double initializationTime = 0.0;
  LoadTables tables;
  try {
    PruneRefNodes(helper);
    PruneRefMaterials(helper);
    step = StepLoadCleaned;

    const MSTR file = ChooseReferenceFile(helper);
    TakeLayerSnapshot(tables.snapshot);
    MaxSDK::PerformanceTools::Timer timer;
    if (GetPrintTimes()) timer.StartTimer();

    if (!MergeReferenceFile(helper, file, tables.merged.Nodes())) {
      helper->fileTime = FILETIME();
    } else {
      tables.merged.Assign(Tab<INode*>(tables.merged.Nodes()));
      step = StepLoadMerged;
      if (GetPrintTimes()) {
        mergeTime = timer.EndTimer();
        timer.StartTimer();
      }
      helper->fileTime = ReadReferenceFileTime(file);

      FlattenNestedReferences(helper, tables.merged);
      tables.ResumeHold();

      std::unordered_map<ILayer*, MergedLayer*> byLayer;
      CollectMergedLayers(tables, byLayer);
      step = StepLoadLayersCollected;
      CollectParentLayers(helper, tables, byLayer);
      tables.RegisterLayerHandlers();
      step = StepLoadLayersParentCollected;

      helper->postLoadRefAnims.SetCount(0);
      MatchMaterials(helper, tables);
      step = StepLoadMaterialsMonitored;

      CollectNodesToDelete(helper, tables);
      step = StepLoadNodesToDeleteCollected;

      tables.RegisterNodeHandlers();
      duplicateNames = MatchNodes(helper, tables.merged);
      RelinkOverriddenLinks(helper);
      step = StepLoadNodesMonitored;

      ApplyNamePrefixes(helper);
      AddMaterialsToLibrary(tables.newMaterials);
      step = StepLoadMaterialsAddedToScene;

      tables.UnregisterNodeHandlers();
      GetCOREInterface()->DeleteNodes(tables.nodesToDelete.Nodes(), TRUE, TRUE);
      step = StepLoadNodesDeleted;

      tables.UnregisterLayerHandlers();
      OrganizeMergedLayers(helper, tables.layers);
      tables.FreeLayers();

      for (int i = 0; i < helper->postLoadRefAnims.Count(); ++i)
        if (RefAnim* record = helper->postLoadRefAnims[i]) record->PostOverride();
      tables.SuspendHoldAgain();
      if (GetPrintTimes()) initializationTime = timer.EndTimer();
      step = StepLoadPreLoaded;
      result = TRUE;
    }
  } catch (const MAXException& e) {
    tables.UnregisterNodeHandlers();
    tables.UnregisterLayerHandlers();
    tables.SuspendHoldAgain();
    ReportMergeError(helper, L"Error Loading Reference", tables.merged.Nodes(), TRUE,
                     ownBracket && BatchBracket::IsOpen(), step, &e);
    RemoveLayersOfFailedLoad(tables.snapshot);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return FALSE;
  } catch (...) {
    tables.UnregisterNodeHandlers();
    tables.UnregisterLayerHandlers();
    tables.SuspendHoldAgain();
    ReportMergeError(helper, L"Error Loading Reference", tables.merged.Nodes(), TRUE,
                     ownBracket && BatchBracket::IsOpen(), step);
    RemoveLayersOfFailedLoad(tables.snapshot);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return FALSE;
  }

  GetSystemSetting(SYSSET_CLEAR_UNDO);
  step = StepLoadUndoCleared;
  if (ownBracket) BatchBracket::PostProcess();
  if (result) {
    helper->loaded = 1;
    if (GetPrintTimes()) PrintLoadTimes(mergeTime, initializationTime);
    GetCOREInterface()->PushPrompt(L"Reference Loaded");
  }
  SetOperationState(stateBefore);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  BroadcastNotification(NOTIFY_KV_POST_LOAD, helper);

  if (duplicateNames && CanShowDialogs() && ShowDuplicatedNamesWarning()) {
    try {
      WarnDuplicatedNames(helper, tables.merged.Nodes());
    } catch (const MAXException& e) {
      // The reference is loaded; a warning that cannot be shown must not
      // undo that, but it is not kept quiet either.
      the_listener->printf(L"\n%s\n", e.ErrorMessage().data());
      the_listener->flush();
    }
  }
  return result;
}
