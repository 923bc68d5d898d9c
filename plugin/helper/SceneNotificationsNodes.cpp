// The node handlers of the process-wide set and the helpers' node-event
// callback: host events about nodes become the plug-in's own reference
// messages, sent from the node to its dependents (its RefNode among them).
#include "helper/SceneNotifications.h"

#include "entry/ClassIds.h"
#include "entry/FileOpening.h"
#include "helper/KelvaronsHelper.h"
#include "helper/NodeCallback.h"
#include "helper/SceneNotificationCalls.h"
#include "noderef/RefNode.h"
#include "noderef/RefNodeMessages.h"
#include "notify/Notify.h"
#include "objects/Object.h"
#include "records/RefBase.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "util/OperationState.h"
#include "util/RefreshManagerClearUndo.h"
#include "util/SessionFlags.h"

#include <cstdint>

namespace {

INode* CallNode(NotifyInfo* info) { return info ? static_cast<INode*>(info->callParam) : nullptr; }

// The helper that is node's object, or null.
KelvaronsHelper* HelperOf(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  if (!object || object->ClassID() != KELVARONS_HELPER_CLASS_ID) return nullptr;
  return dynamic_cast<KelvaronsHelper*>(object);
}

void TellNode(INode* node, RefMessage message, PartID partID = 0) {
  if (node) node->NotifyDependents(FOREVER, partID, message, NOTIFY_ALL, FALSE);
}

void TellEachNode(NotifyInfo* info, RefMessage message) {
  const auto* nodes = info ? static_cast<const INodeTab*>(info->callParam) : nullptr;
  if (!nodes) return;
  // A record's reaction may change the scene; the table is the host's and
  // stays as it is for the whole broadcast.
  for (int i = 0; i < nodes->Count(); ++i) TellNode((*nodes)[i], message);
}

} // namespace

void NodeLinkedCallback(void*, NotifyInfo* info) {
  INode* node = CallNode(info);
  if (!node) return;
  TellNode(node, REFMSG_KV_NODE_LINKED);
  INode* parent = node->GetParentNode();
  if (parent && !parent->IsRootNode())
    TellNode(parent, REFMSG_KV_CHILD_LINKED, static_cast<PartID>(reinterpret_cast<std::uintptr_t>(node)));
}

void NodeLayerChangedCallback(void*, NotifyInfo* info) {
  const auto* change = info ? static_cast<const NodeLayerChange*>(info->callParam) : nullptr;
  if (!change || !change->node) return;
  // The layer's index, sign-extended: -1 stays -1.
  const PartID partID = static_cast<PartID>(static_cast<std::int64_t>(change->newLayerIndex));
  TellNode(change->node, REFMSG_KV_NODE_LAYER_CHANGED, partID);
}

void NodeDisplayPropsChangedCallback(void*, NotifyInfo* info) { TellEachNode(info, REFMSG_KV_NODE_DISPLAY_PROPS); }

void NodeRenderPropsChangedCallback(void*, NotifyInfo* info) { TellEachNode(info, REFMSG_KV_NODE_RENDER_PROPS); }

void NodeUserPropsChangedCallback(void*, NotifyInfo* info) { TellEachNode(info, REFMSG_KV_NODE_USER_PROPS); }

void NodeBonePropsChangedCallback(void*, NotifyInfo* info) { TellEachNode(info, REFMSG_KV_NODE_BONE_PROPS); }

// Undo and redo bring nodes and take them out as the user's step left them;
// what these handlers did then is replayed by that step's own records.
// Whether the node is a helper is asked first: nodes come and go by the
// thousand at a merge or an unload, nearly none a helper, and the node's
// object answers sooner than the hold.
void NodeCreatedCallback(void*, NotifyInfo* info) {
  INode* node = CallNode(info);
  if (HelperOf(node) && !IsHoldRestoring()) node->Freeze(TRUE);
}

void NodePreDeleteCallback(void*, NotifyInfo* info) {
  INode* node = CallNode(info);
  KelvaronsHelper* helper = HelperOf(node);
  if (!helper || IsHoldRestoring()) return;
  DismissHelper(helper);
  if (!IsRemovingReferences()) RegisterNotification(NodePostDeleteCallback, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
}

void NodePostDeleteCallback(void*, NotifyInfo*) {
  UnRegisterNotification(NodePostDeleteCallback, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
  RefreshManagerClearUndo();
}

void NodeRenamedCallback(void*, NotifyInfo* info) {
  if (GetOperationState() != Idle) return;
  const auto* change = info ? static_cast<const NameChange*>(info->callParam) : nullptr;
  if (!change || !change->node) return;
  const MSTR newName(change->newname ? change->newname : L"");
  if (RefNode* record = FindRefNode(change->node)) {
    record->SetOverriddenName(newName);
    return;
  }
  if (KelvaronsHelper* helper = HelperOf(change->node))
    RenameHelperPrefix(helper, newName, MSTR(change->oldname ? change->oldname : L""));
}

void HostEvent213Callback(void*, NotifyInfo* info) {
  if (GetOperationState() != Idle || IsFileOpening()) return;
  auto* const* record = info ? static_cast<Animatable* const*>(info->callParam) : nullptr;
  Animatable* anim = record ? *record : nullptr;
  // The host's further permission query of the animatable answers TRUE
  // unless a class says otherwise; no class here does, so every reference
  // target passes.
  auto* target = anim ? dynamic_cast<ReferenceTarget*>(anim) : nullptr;
  if (!target || !target->IsRefTarget()) return;
  target->NotifyDependents(FOREVER, static_cast<PartID>(info->intcode), REFMSG_KV_HOST_EVENT, NOTIFY_ALL, TRUE);
}

void NodeCallback::GroupChanged(NodeKeyTab& nodes) {
  for (int i = 0; i < nodes.Count(); ++i) {
    Animatable* anim = Animatable::GetAnimByHandle(nodes[i]);
    if (!anim || anim->SuperClassID() != BASENODE_CLASS_ID) continue;
    TellNode(dynamic_cast<INode*>(anim), REFMSG_KV_NODE_GROUPED);
  }
}
