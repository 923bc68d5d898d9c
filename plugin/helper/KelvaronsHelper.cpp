#include "helper/KelvaronsHelper.h"

#include "assets/AssetUser.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "helper/HelperLists.h"
#include "helper/KelvaronsHelperCreateCallBack.h"
#include "helper/BatchBracket.h"
#include "helper/MergeReferenceFile.h"
#include "helper/NodeCallback.h"
#include "helper/ReferenceLayers.h"
#include "helper/RefLayer.h"
#include "helper/ReloadReference.h"
#include "helper/RenamedLayer.h"
#include "mtl/MtlBaseLib.h"
#include "noderef/RefNode.h"
#include "noderef/RefNodeMessages.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"
#include "params/IParamBlock2.h"
#include "records/RefMaterial.h"
#include "records/StringTabRestore.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "script/ScriptError.h"
#include "ui/ManagerWindow.h"
#include "undo/Hold.h"
#include "util/ErrorReport.h"
#include "util/OperationState.h"
#include "util/SceneQueries.h"

#include <new>

namespace {

// The helper whose destructor is letting its slots go (its records' owner
// links are already cleared), or null.
KelvaronsHelper* gDestroyingHelper = nullptr;

class KelvaronsHelperClassDesc : public KelvaronsClassDesc {
public:
  KelvaronsHelperClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_KELVARONS_HELPER, L"KelvaronsHelper", HELPER_CLASS_ID, KELVARONS_HELPER_CLASS_ID) {}
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new (std::nothrow) KelvaronsHelper(loading)); }
};

// The figures of a helper that a reference error report prints.
void DescribeReference(KelvaronsHelper* helper, ReferenceSummary& summary) {
  summary.nodeName = KelvaronsHelper::GetHelperNodeName(helper);
  summary.refNodes = helper->refNodes.Count();
  summary.refMaterials = helper->refMaterials.Count();
  summary.refLayers = helper->refLayers.Count();
  summary.nodesToDelete = helper->NodesToDelete.Count();
  summary.renamedLayers = helper->renamedLayers.Count();
}

} // namespace

ClassDesc2* GetKelvaronsHelperDesc() {
  static KelvaronsHelperClassDesc desc;
  // The block and mixin descriptors enter the class descriptor's lists when
  // made, so they are made right after it, whoever asks first.
  static const bool described = (MakeKelvaronsHelperParamDesc(&desc), MakeKelvaronsHelperInterfaceDesc(&desc), true);
  (void)described;
  // Reports of a failed reference operation describe the helper, unload it
  // and close the batch the operation opened. The references a scene file
  // brought are loaded or reloaded by their settings once it is open.
  static const bool reporting =
      (SetReferenceReportHooks({DescribeReference, UnloadAfterFailure, BatchBracket::PostProcess}),
       SetLoadedHelpersHandler(ReloadLoadedHelpers), true);
  (void)reporting;
  return &desc;
}

KelvaronsHelper::KelvaronsHelper(BOOL loading) {
  if (loading) JoinLoadingHelperList(this);
  else GetKelvaronsHelperDesc()->MakeAutoParamBlocks(this);
  if (ISceneEventManager* manager = GetISceneEventManager()) {
    nodeCallback_ = new NodeCallback(this);
    nodeCallbackKey = manager->RegisterCallback(nodeCallback_, FALSE, 0, FALSE);
  }
  RegisterNotification(LayerDeletedCallback, this, NOTIFY_LAYER_DELETED);
  JoinHelperList(this);
}

KelvaronsHelper::~KelvaronsHelper() {
  // Records that hold one another (a parent record) may free each other
  // while the slots are let go, before their own slot is reached: the owner
  // links go first, and the slots are then emptied without reading them.
  for (int i = 0; i < refNodes.Count(); ++i)
    if (refNodes[i]) refNodes[i]->SetOwner(nullptr);
  for (int i = 0; i < refMaterials.Count(); ++i)
    if (refMaterials[i]) refMaterials[i]->SetOwner(nullptr);
  KelvaronsHelper* const outerDestroying = gDestroyingHelper;
  gDestroyingHelper = this;
  DeleteAllRefsFromMe();
  gDestroyingHelper = outerDestroying;
  LeaveHelperLists(this);
  if (nodeCallback_) {
    if (ISceneEventManager* manager = GetISceneEventManager()) manager->UnRegisterCallback(nodeCallbackKey);
    delete nodeCallback_;
  }
  UnRegisterNotification(LayerDeletedCallback, this, NOTIFY_LAYER_DELETED);
  ReleaseKelvaronsHelperCreateCallBack(this);
  FreeOwnedTables();
}

void KelvaronsHelper::FreeOwnedTables() {
  for (int i = 0; i < NodesToDelete.Count(); ++i) delete NodesToDelete[i];
  NodesToDelete.ZeroCount();
  for (int i = 0; i < refLayers.Count(); ++i) delete refLayers[i];
  refLayers.ZeroCount();
  for (int i = 0; i < renamedLayers.Count(); ++i) delete renamedLayers[i];
  renamedLayers.ZeroCount();
}

void KelvaronsHelper::GetClassName(MSTR& s, bool) { s = L"KelvaronsHelper"; }

BaseInterface* KelvaronsHelper::GetInterface(Interface_ID id) {
  if (id == KELVARONS_HELPER_INTERFACE_ID) return static_cast<KelvaronsHelperInterface*>(this);
  return HelperObject::GetInterface(id);
}

void KelvaronsHelper::DeleteThis() { HelperObject::DeleteThis(); }

Animatable* KelvaronsHelper::SubAnim(int) { return pblock; }

MSTR KelvaronsHelper::SubAnimName(int, bool) { return MSTR(L"pblock"); }

IParamBlock2* KelvaronsHelper::GetParamBlock(int) { return pblock; }

IParamBlock2* KelvaronsHelper::GetParamBlockByID(short id) { return pblock && pblock->ID() == id ? pblock : nullptr; }

int KelvaronsHelper::NumRefs() { return FIRST_RECORD_REF + refNodes.Count() + refMaterials.Count() + refLayers.Count(); }

RefTargetHandle KelvaronsHelper::GetReference(int i) {
  if (i == PBLOCK_REF) return pblock;
  if (i == SCENE_MTL_REF) return sceneMtlHolder;
  int k = i - FIRST_RECORD_REF;
  if (k < 0) return nullptr;
  if (k < refNodes.Count()) return refNodes[k];
  k -= refNodes.Count();
  if (k < refMaterials.Count()) return refMaterials[k];
  k -= refMaterials.Count();
  if (k < refLayers.Count()) return refLayers[k] ? refLayers[k]->layer : nullptr;
  return nullptr;
}

namespace {

// The record a slot receives, or null for anything else.
template <typename Record> Record* AsRecord(RefTargetHandle target) { return dynamic_cast<Record*>(target); }
// A node record answers its interface in one call; a cast went through both
// its bases for every record a load or a reload stores.
template <> RefNode* AsRecord<RefNode>(RefTargetHandle target) {
  BaseInterface* found = target ? target->GetInterface(REFNODE_INTERFACE_ID) : nullptr;
  return found ? static_cast<RefNode*>(static_cast<RefNodeInterface*>(found)) : nullptr;
}

// Moves the owner link of a record slot from the record leaving it to the
// one arriving.
template <typename Record> void StoreRecord(Record*& slot, RefTargetHandle target, KelvaronsHelper* helper) {
  if (slot && helper != gDestroyingHelper) slot->SetOwner(nullptr);
  slot = AsRecord<Record>(target);
  if (slot) slot->SetOwner(helper);
}

} // namespace

void KelvaronsHelper::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0) return;
  if (i == PBLOCK_REF) {
    pblock = dynamic_cast<IParamBlock2*>(rtarg);
    heldPersistRef = -1;
    if (pblock) {
      namePrefixCache = GetParamInt(PB_USE_NAME_PREFIX);
      ApplyReloadSettingRule();
    }
    return;
  }
  if (i == SCENE_MTL_REF) {
    sceneMtlHolder = rtarg;
    return;
  }
  int k = i - FIRST_RECORD_REF;
  if (k < refNodes.Count()) return StoreRecord(refNodes[k], rtarg, this);
  k -= refNodes.Count();
  if (k < refMaterials.Count()) return StoreRecord(refMaterials[k], rtarg, this);
  k -= refMaterials.Count();
  if (k < refLayers.Count() && refLayers[k]) refLayers[k]->layer = dynamic_cast<ILayer*>(rtarg);
}

void KelvaronsHelper::ApplyReloadSettingRule() {
  const int reloadIfChanged = GetParamInt(PB_RELOAD_IF_CHANGED) ? 1 : 0;
  const int reloadType = GetParamInt(PB_PERSIST_RELOAD_TYPE);
  if ((reloadType == RELOAD_WHEN_FILE_EXISTS || reloadType == RELOAD_WHEN_FILE_CHANGED) && reloadType != reloadIfChanged) {
    const int was = accessorEnabled;
    accessorEnabled = 0;
    pblock->SetValue(PB_PERSIST_RELOAD_TYPE, 0, reloadIfChanged);
    accessorEnabled = was;
  }
}

BOOL KelvaronsHelper::IsRealDependency(ReferenceTarget* target) {
  // A save asks this of every record: the cheap questions first, and the
  // record found by its interface rather than a cast through the hierarchy.
  if (!IsStrippingOperation() || !target || target->SuperClassID() != REFRECORD_SUPER_CLASS_ID) return TRUE;
  if (GetPersistRef()) return TRUE;
  BaseInterface* found = target->GetInterface(REFBASE_INTERFACE_ID);
  if (!found) return TRUE;
  return static_cast<RefBase*>(static_cast<RefBaseInterface*>(found))->IsOverridden();
}

RefResult KelvaronsHelper::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  if (hTarget && hTarget == pblock) {
    heldPersistRef = -1;
    if (pblock->LastNotifyParamID() >= 0 && accessorEnabled == 1) RefreshManagerIfVisible();
  } else if (hTarget && hTarget == sceneMtlHolder && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
    // The load keeps the scene material library empty while its merge runs.
    if (auto* library = dynamic_cast<MtlBaseLib*>(sceneMtlHolder)) library->SetCount(0);
  }
  return REF_STOP;
}

void KelvaronsHelper::InitNodeName(MSTR& s) { s = GetString(IDS_CLASS_KELVARONS_HELPER); }

ObjectState KelvaronsHelper::Eval(TimeValue) { return ObjectState(this); }

RefNode* KelvaronsHelper::AddRefNode(INode* node) {
  auto* record = new RefNode(node, this);
  refNodes.Append(static_cast<RefNode*>(nullptr));
  ReplaceReferenceQuiet(this, RefNodeRefIndex(refNodes.Count() - 1), record);
  return record;
}

RefMaterial* KelvaronsHelper::AddRefMaterial(Mtl* mtl) {
  auto* record = new RefMaterial(mtl, this);
  refMaterials.Append(static_cast<RefMaterial*>(nullptr));
  ReplaceReferenceQuiet(this, RefMaterialRefIndex(refMaterials.Count() - 1), record);
  return record;
}

BOOL KelvaronsHelper::AppendUniqueHelper(Tab<KelvaronsHelper*>& table, KelvaronsHelper* helper) {
  for (int i = 0; i < table.Count(); ++i)
    if (table[i] == helper) return FALSE;
  table.Append(1, &helper);
  return TRUE;
}

RefNode* KelvaronsHelper::AddNodeToReference(INode* node, const MCHAR* name) {
  if (!node || FindRefNode(node)) return nullptr;
  RefNode* record = AddRefNode(node);
  MSTR key;
  if (name) {
    record->SetOverrideFlag(RefNodeOverride::OverrideName, FALSE, TRUE);
    record->SetName(MSTR(name));
    key = name;
  } else {
    key = node->GetName();
  }
  RemoveNameToDelete(key.data());
  node->NotifyDependents(FOREVER, PART_ALL, REFMSG_KV_NODE_RECORD_ADDED, NOTIFY_ALL, TRUE);
  return record;
}

void KelvaronsHelper::RemoveNameToDelete(const MCHAR* name) {
  if (!name) return;
  // An undone adoption or rename gives the name back to the list.
  if (theHold.Holding()) theHold.Put(new StringTabRestore(&NodesToDelete));
  for (int i = NodesToDelete.Count() - 1; i >= 0; --i) {
    if (NodesToDelete[i] && *NodesToDelete[i] == name) {
      delete NodesToDelete[i];
      NodesToDelete.Delete(i, 1);
    }
  }
}

void KelvaronsHelper::RegisterRefAnim(RefAnim* record) { postLoadRefAnims.Append(1, &record); }

MSTR KelvaronsHelper::GetNamePrefix() {
  return GetParamInt(PB_USE_NAME_PREFIX) ? GetHelperNodeName(this) : MSTR();
}

BOOL KelvaronsHelper::IsNested() {
  if (GetMergeStack().Count() > 0) return TRUE;
  INode* node = FindOwnerNode(this);
  if (!node) return TRUE;
  while (node->GetParentNode()) node = node->GetParentNode();
  return node != GetCOREInterface()->GetRootNode();
}

BOOL KelvaronsHelper::GetPersistRef() {
  if (heldPersistRef >= 0) return heldPersistRef;
  return GetParamInt(PB_PERSIST_REF) ? TRUE : FALSE;
}

MSTR KelvaronsHelper::GetActiveFilePath() {
  MSTR path;
  if (!pblock) return path;
  const ParamID id = GetParamInt(PB_USE_PROXY_IN_VIEWPORT) ? PB_PROXY_FILE_NAME : PB_FILE_NAME;
  pblock->GetAssetUser(id).GetFullFilePath(path);
  return path;
}

MSTR KelvaronsHelper::GetHelperNodeName(KelvaronsHelper* helper) {
  INode* node = helper ? FindOwnerNode(helper) : nullptr;
  return node ? MSTR(node->GetName()) : MSTR();
}

int KelvaronsHelper::GetParamInt(ParamID id) { return pblock ? pblock->GetInt(id) : 0; }

MSTR KelvaronsHelper::GetParamString(ParamID id) {
  const MCHAR* text = pblock ? pblock->GetStr(id) : nullptr;
  return text ? MSTR(text) : MSTR();
}

void KelvaronsHelper::SetParamInt(ParamID id, int value) {
  if (pblock) pblock->SetValue(id, 0, value);
}

CreateMouseCallBack* KelvaronsHelper::GetCreateMouseCallBack() { return GetKelvaronsHelperCreateCallBack(this); }
