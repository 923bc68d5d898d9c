#include "helper/UnloadReference.h"

#include "helper/BatchBracket.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadReference.h"
#include "helper/NamePrefixChanges.h"
#include "helper/PersistRefHold.h"
#include "helper/SceneSave.h"
#include "noderef/RefNode.h"
#include "noderef/RefNodeOverride.h"
#include "records/EmptyController.h"
#include "records/RefMaterial.h"
#include "util/ErrorReport.h"
#include "util/ExclusionBookkeeping.h"
#include "util/OperationState.h"
#include "util/PhaseTimes.h"
#include "util/ReferenceTransfer.h"
#include "util/SceneQueries.h"
#include "util/Settings.h"
#include "util/StandInObjects.h"
#include "util/StepLabels.h"

#include "anim/Control.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"
#include "objects/Object.h"
#include "plugins/CreateInstance.h"
#include "plugins/ParticleFlow.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "undo/SystemSetting.h"
#include "util/RefMsgsOff.h"
#include "win/Cursor.h"
#include "win/Timer.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The part a new placeholder controller announces to its dependents.
constexpr PartID kPlaceholderPart = 0x1000;
// The geometry class whose objects a lightening keeps.
constexpr ULONG kKeptGeometryClassA = 0x50320C9A;
// The helper class whose objects a lightening keeps.
constexpr ULONG kKeptHelperClassB = 0x1EB34300;
// What a merged save writes for a stand-in: the host's dummy helper and its
// position/rotation/scale controller.
constexpr Class_ID kDummyHelperClass(0x876234, 0);
constexpr Class_ID kPRSControllerClass(0x2005, 0);

// The kept nodes to lighten, each with its captured world transform. A node
// that the host deletes along with another is taken out (its entry cleared)
// and becomes a placeholder node instead. Also counts the nodes the host
// deletes.
struct LightenList {
  std::vector<std::pair<INode*, Matrix3>> entries;
  std::unordered_map<INode*, std::size_t> indexOf;
  unsigned int deleted = 0;

  void Add(INode* node, const Matrix3& tm) {
    indexOf[node] = entries.size();
    entries.emplace_back(node, tm);
  }
};

// A new object of a host class the merged save needs.
ReferenceTarget* NewHostInstance(SClass_ID superClass, const Class_ID& classId, const MCHAR* what) {
  Animatable* made = CreateInstance(superClass, classId);
  auto* target = dynamic_cast<ReferenceTarget*>(made);
  if (!target && made) made->DeleteThis();
  if (!target) throw MAXException(MSTR(L"The host cannot make a ") + what + L" for a merged save", 0);
  return target;
}

// A new scene node of old's name with a placeholder object and a fixed
// transform takes over every dependency of old. Its record follows it, so
// the next load moves the dependents on to the fresh node and deletes the
// placeholder node, as for a lightened node.
void ReplaceByPlaceholderNode(INode* old, const Matrix3& tm) {
  RefNode* record = FindRefNode(old);
  const MSTR name = old->GetName();
  Object* placeholder = CreatePlaceholderForObject(GetBaseObject(old));
  INode* fresh = GetCOREInterface()->CreateObjectNode(placeholder);
  fresh->SetName(name.data());
  auto* controller = new EmptyController(tm);
  fresh->SetTMController(controller);
  controller->NotifyDependents(FOREVER, kPlaceholderPart, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
  TransferNodeReferences(old, fresh, FALSE);
  if (record) record->ReplaceReference(0, fresh);
}

void UnloadNodeDeletedCallback(void* param, NotifyInfo* info) {
  auto* list = static_cast<LightenList*>(param);
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (!list || !node) return;
  ++list->deleted;
  // Told of every node the unload deletes, and mostly none is kept: the
  // map's lookup would hash each node for nothing.
  if (list->indexOf.empty()) return;
  const auto found = list->indexOf.find(node);
  if (found == list->indexOf.end()) return;
  auto& [kept, world] = list->entries[found->second];
  kept = nullptr;
  list->indexOf.erase(found);
  // The captured placement: a parent deleted before it has already moved it.
  ReplaceByPlaceholderNode(node, world);
}

// Ends the notification registration of the deletion step however it ends.
class DeletionWatch {
public:
  explicit DeletionWatch(LightenList& list) : list_(list) {
    RegisterNotification(UnloadNodeDeletedCallback, &list_, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  ~DeletionWatch() { UnRegisterNotification(UnloadNodeDeletedCallback, &list_, NOTIFY_SCENE_PRE_DELETED_NODE); }
  DeletionWatch(const DeletionWatch&) = delete;
  DeletionWatch& operator=(const DeletionWatch&) = delete;

private:
  LightenList& list_;
};

// The host's hold around the unload: a suspended hold is resumed, an active
// one gets the nested hold "KVU". Close accepts it (never cancels: records
// already remembered the nodes a cancel would bring back), suspends again
// what was suspended and clears the undo buffer.
class UnloadHold {
public:
  void Open() {
    if (theHold.IsSuspended()) {
      theHold.Resume();
      resumed_ = true;
    }
    if (theHold.Holding()) {
      theHold.Begin();
      nested_ = true;
    }
  }
  void Close() {
    if (nested_) theHold.Accept(L"KVU");
    nested_ = false;
    if (resumed_) theHold.Suspend();
    resumed_ = false;
    GetSystemSetting(SYSSET_CLEAR_UNDO);
  }

private:
  bool resumed_ = false;
  bool nested_ = false;
};

} // namespace

void RememberOverrides(KelvaronsHelper* helper) {
  PersistRefHold persistRef(helper);
  for (int i = 0; i < helper->refMaterials.Count(); ++i)
    if (RefMaterial* record = helper->refMaterials[i]) record->Remember();
  {
    RefNode::JudgedAfterCollect judgedBelow;
    for (int i = 0; i < helper->refNodes.Count(); ++i)
      if (RefNode* record = helper->refNodes[i]) record->Remember();
  }
  // Whether local objects depend on a node is judged once every record has
  // collected: a record may learn a local edit during its own collect (a
  // skin compared with its snapshot, a morph target count) that makes a node
  // of the kept modifier (a bone) depended on, and a node judged before that
  // would be deleted at the unload, or left out of the saved file, and lost
  // to the kept skin. A record that learned nothing now (unloaded) keeps a
  // bit it holds.
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    if (!record || !record->GetNode()) continue;
    if (record->CollectedLoaded() || !record->HasLocalDependents()) record->UpdateLocalDependents();
  }
  // Layers the user renamed are named the same way by the next load.
  CollectRenamedLayers(helper);
  ++helper->locDepStamp;
}

BOOL CanLightenNode(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  if (!object) return FALSE;
  const SClass_ID superClass = object->SuperClassID();
  if (superClass == GEOMOBJECT_CLASS_ID) return object->ClassID().PartA() != kKeptGeometryClassA;
  if (superClass == HELPER_CLASS_ID)
    return !IPFActionList::IsAction(node) && object->ClassID().PartB() != kKeptHelperClassB;
  return TRUE;
}

void LightenNode(INode* node, const Matrix3& transform) {
  if (IsSaveMerged()) {
    {
      RefMsgsOff off;
      if (CanLightenNode(node))
        node->ReplaceReference(INode::OBJ_REF, NewHostInstance(HELPER_CLASS_ID, kDummyHelperClass, L"dummy"), FALSE);
      node->ReplaceReference(INode::TM_REF,
                             NewHostInstance(CTRL_MATRIX3_CLASS_ID, kPRSControllerClass, L"transform controller"),
                             FALSE);
    }
    node->SetNodeTM(0, transform);
    return;
  }
  {
    RefMsgsOff off;
    if (CanLightenNode(node)) node->ReplaceReference(INode::OBJ_REF, CreatePlaceholderForObject(GetBaseObject(node)), FALSE);
    node->ReplaceReference(INode::TM_REF, new EmptyController(transform), FALSE);
    node->ReplaceReference(INode::MTL_REF, nullptr, FALSE);
  }
  // A placeholder draws nothing through a see-through material either.
  if (node->HasXRayMtl()) node->XRayMtl(FALSE);
}

unsigned int UnloadReference(KelvaronsHelper* helper, bool forReload) {
  BroadcastNotification(NOTIFY_KV_PRE_UNLOAD, helper);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  MaxSDK::PerformanceTools::Timer totalTimer;
  MaxSDK::PerformanceTools::Timer phaseTimer;
  double collectTime = 0.0;
  double deleteTime = 0.0;
  if (GetPrintTimes()) totalTimer.StartTimer();

  const BOOL ownBracket = !BatchBracket::IsOpen();
  if (ownBracket) BatchBracket::PreProcess();

  int step = StepNone;
  unsigned int deleted = 0;
  UnloadHold hold;
  const OperationState stateBefore = GetOperationState();
  try {
    GetSystemSetting(SYSSET_CLEAR_UNDO);
    step = StepUnloadUndoCleared;
    SetOperationState(Unloading);
    helper->nestedNeedsRenderSwap = 0;
    const TimeValue t = GetCOREInterface()->GetTime();
    hold.Open();
    step = StepUnloadHoldChecked;

    // The host asks the records again while it deletes the nodes.
    PersistRefHold persistRef(helper);
    RecordLightExclusions(helper);
    RecordHolderExclusions(helper);
    if (GetPrintTimes()) phaseTimer.StartTimer();
    RememberOverrides(helper);
    if (GetPrintTimes()) collectTime = phaseTimer.EndTimer();
    step = StepUnloadRemembered;

    INodeTab toDelete;
    LightenList lighten;
    std::vector<std::pair<INode*, Matrix3>> placeholders;
    for (int i = 0; i < helper->refNodes.Count(); ++i) {
      RefNode* record = helper->refNodes[i];
      INode* node = record ? record->GetNode() : nullptr;
      // The file does not hold an adopted node: it stays as the user made it.
      if (!node || record->IsAdopted()) continue;
      if (!record->HasLocalDependents()) {
        toDelete.Append(1, &node);
        continue;
      }
      // The next load moves a replaced stack onto the new node.
      if (record->IsModsReplaced()) continue;
      Control* controller = node->GetTMController();
      if (!controller || controller->IsReplaceable()) {
        lighten.Add(node, node->GetNodeTM(t));
      } else {
        placeholders.emplace_back(node, node->GetNodeTM(t));
        toDelete.Append(1, &node);
      }
    }
    step = StepUnloadLightened;

    // Local children leave their merged parents, which may go now; the load
    // attaches them again. The record's own flags are read before its node:
    // most records have no local child, and the nodes are cold by now.
    for (int i = 0; i < helper->refNodes.Count(); ++i) {
      RefNode* record = helper->refNodes[i];
      if (!record || !record->TestOverrideFlag(OverrideChildren) || record->IsAdopted() || !record->GetNode())
        continue;
      const Tab<INode*>& children = record->GetChildren();
      for (int c = 0; c < children.Count(); ++c)
        if (INode* child = children[c]) child->Detach(0, 0);
    }

    for (auto& [node, tm] : placeholders) ReplaceByPlaceholderNode(node, tm);
    step = StepUnloadLighting2;

    // The load after a reload's unload drops first the records that carry
    // no override. Dropped now, before their nodes go, the nodes' objects
    // are deleted with no record's link left to release one at a time.
    if (forReload) {
      PruneRefNodes(helper);
      PruneRefMaterials(helper);
    }
    if (GetPrintTimes()) phaseTimer.StartTimer();
    {
      DeletionWatch watch(lighten);
      GetCOREInterface()->DeleteNodes(toDelete, FALSE, FALSE, FALSE);
      deleted = lighten.deleted;
    }
    step = StepUnloadNodesDeleted;
    if (GetPrintTimes()) deleteTime = phaseTimer.EndTimer();

    // The stand-in holds its transform relative to the parent it has now (its
    // merged parent may be gone, the node then at the root), so that it stays
    // where the node was. A kept parent lightened before or after keeps its
    // own place, so the order does not matter.
    for (auto& [node, world] : lighten.entries) {
      if (!node) continue;
      INode* parent = node->GetParentNode();
      LightenNode(node, parent ? world * Inverse(parent->GetNodeTM(t)) : world);
    }
    step = StepUnloadLightingNormal;

    hold.Close();
    step = StepUnloadUndoCleared;
  } catch (const MAXException& e) {
    hold.Close();
    ReportReferenceError(helper, L"Error Unloading Reference", FALSE, ownBracket && BatchBracket::IsOpen(), step, &e);
    return 0;
  } catch (...) {
    hold.Close();
    ReportReferenceError(helper, L"Unknown Error Unloading Reference", FALSE, ownBracket && BatchBracket::IsOpen(),
                         step);
    return 0;
  }

  if (ownBracket) BatchBracket::PostProcess();
  helper->loaded = 0;
  SetOperationState(stateBefore);
  if (GetPrintTimes()) PrintUnloadTimes(collectTime, deleteTime, totalTimer.EndTimer());
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  BroadcastNotification(NOTIFY_KV_POST_UNLOAD, helper);
  return deleted;
}
