#include "SceneEventManager.h"

#include "INode.h"
#include "LayerManager.h"
#include "notify/Notify.h"
#include "undo/Hold.h"


namespace NodeEventNamespace {

INode* GetNodeByKey(NodeKey key) {
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(key));
  return node && node->IsInScene() && !node->IsRootNode() ? node : nullptr;
}

NodeKey GetKeyByNode(INode* node) { return Animatable::GetHandleByAnim(node); }

} // namespace NodeEventNamespace

SceneEventManager& SceneEventManager::Get() {
  // Never destroyed: plug-ins unregister from their own static destructors.
  static auto* manager = new SceneEventManager;
  return *manager;
}

// Nodes come and go through the scene's notifications: created and merged
// nodes are announced with NOTIFY_SCENE_ADDED_NODE, deleted ones with
// NOTIFY_SCENE_PRE_DELETED_NODE. Until a callback registers there is no one
// to tell, so the manager listens from its first registration on.
void SceneEventManager::Listen() {
  if (listening_) return;
  listening_ = true;
  RegisterNotification(
      [](void*, NotifyInfo* info) { Get().NodeAdded(static_cast<INode*>(info->callParam)); }, nullptr,
      NOTIFY_SCENE_ADDED_NODE);
  RegisterNotification(
      [](void*, NotifyInfo* info) { Get().NodeDeleted(static_cast<INode*>(info->callParam)); }, nullptr,
      NOTIFY_SCENE_PRE_DELETED_NODE);
  RegisterNotification([](void*, NotifyInfo* info) { Get().NodeEvent(kLink, static_cast<INode*>(info->callParam)); },
                       nullptr, NOTIFY_NODE_LINKED);
  RegisterNotification(
      [](void*, NotifyInfo* info) {
        if (info->callParam) Get().NodeEvent(kLayer, static_cast<NodeLayerChange*>(info->callParam)->node);
      },
      nullptr, NOTIFY_NODE_LAYER_CHANGED);
  RegisterNotification(
      [](void*, NotifyInfo* info) {
        if (info->callParam) Get().NodeEvent(kName, static_cast<NameChange*>(info->callParam)->node);
      },
      nullptr, NOTIFY_NODE_RENAMED);
}

ISceneEventManager* GetISceneEventManager() { return &SceneEventManager::Get(); }

void DeliverSceneEvents() { SceneEventManager::Get().Deliver(); }

CallbackKey SceneEventManager::RegisterCallback(INodeEventCallback* cb, BOOL polling, DWORD /*delayMilliseconds*/,
                                                BOOL owner) {
  if (!cb || polling) return 0;
  Listen();
  auto reg = std::make_unique<Registration>();
  reg->key = nextKey_++;
  reg->cb = cb;
  reg->owner = owner != FALSE;
  for (int kind = 0; kind < kKinds; ++kind) reg->read[kind] = logs_[kind].Join();
  reg->selectionsSeen = selections_;
  regs_.push_back(std::move(reg));
  ++listeners_;
  return regs_.back()->key;
}

void SceneEventManager::UnRegisterCallback(CallbackKey key) {
  for (auto it = regs_.begin(); it != regs_.end(); ++it) {
    Registration& r = **it;
    if (r.key != key || r.removed) continue;
    r.removed = true;
    --listeners_;
    // A callback may unregister itself from inside its own call: it is
    // freed once the delivery is over.
    if (!delivering_) {
      Free(r);
      regs_.erase(it);
      DropDelivered();
    }
    return;
  }
}

void SceneEventManager::Free(Registration& r) {
  if (r.owner) delete r.cb;
  r.cb = nullptr;
}

void SceneEventManager::NodeEvent(Kind kind, INode* node) {
  // A merge or a deletion names thousands of nodes, each with its own event:
  // the key goes to the log as it is, not through Record's list of keys.
  if (!node || listeners_ == 0) return;
  logs_[kind].Add(NodeEventNamespace::GetKeyByNode(node));
}

void SceneEventManager::NodeAdded(INode* node) { NodeEvent(kAdded, node); }

void SceneEventManager::NodeDeleted(INode* node) { NodeEvent(kDeleted, node); }

void SceneEventManager::DeletionsComing(std::size_t count) {
  if (listeners_ > 0) logs_[kDeleted].Reserve(count);
}

void SceneEventManager::SelectionSet(const std::vector<INode*>& touched) {
  std::vector<NodeEventNamespace::NodeKey> keys;
  for (INode* node : touched) keys.push_back(NodeEventNamespace::GetKeyByNode(node));
  Record(kSelection, keys);
}

void SceneEventManager::GroupChanged(INode* node) { NodeEvent(kGroup, node); }

void SceneEventManager::Record(Kind kind, std::span<const NodeEventNamespace::NodeKey> keys) {
  // Events that happen while no callback is registered reach no one.
  if (listeners_ == 0) return;
  for (auto key : keys) logs_[kind].Add(key);
  if (kind == kSelection) ++selections_;
}

void SceneEventManager::DropDelivered() {
  for (int kind = 0; kind < kKinds; ++kind) {
    NodeEventLog::Position from = logs_[kind].End();
    for (const auto& reg : regs_)
      if (!reg->removed && reg->read[kind] < from) from = reg->read[kind];
    logs_[kind].DropBefore(from);
  }
}

void SceneEventManager::Deliver() {
  if (delivering_ || theHold.NestingLevel() > 0 || theHold.RestoreOrRedoing()) return;
  struct Guard {
    SceneEventManager& m;
    explicit Guard(SceneEventManager& mgr) : m(mgr) { m.delivering_ = true; }
    ~Guard() {
      m.delivering_ = false;
      for (auto it = m.regs_.begin(); it != m.regs_.end();) {
        if ((*it)->removed) {
          Free(**it);
          it = m.regs_.erase(it);
        } else {
          ++it;
        }
      }
      m.DropDelivered();
    }
  } guard(*this);

  // Callbacks may cause further events (a callback that re-selects): those
  // are delivered in the same idle step, a bounded number of rounds.
  for (int round = 0; round < 16; ++round) {
    bool delivered = false;
    // By index: callbacks may register others while being called.
    for (std::size_t i = 0; i < regs_.size(); ++i) {
      Registration* r = regs_[i].get();
      for (int kind = 0; kind < kKinds; ++kind) {
        // A selection event may name no node; the others always name some.
        const bool due =
            kind == kSelection ? r->selectionsSeen < selections_ : r->read[kind] < logs_[kind].End();
        if (r->removed || !due) continue;
        delivered = true;
        if (kind == kSelection) r->selectionsSeen = selections_;
        auto tab = logs_[kind].Take(r->read[kind]);
        Call(*r->cb, static_cast<Kind>(kind), tab);
      }
    }
    if (!delivered) return;
  }
}

void SceneEventManager::Call(INodeEventCallback& cb, Kind kind, NodeEventNamespace::NodeKeyTab& keys) {
  switch (kind) {
    case kAdded: cb.Added(keys); break;
    case kDeleted: cb.Deleted(keys); break;
    case kSelection: cb.SelectionChanged(keys); break;
    case kGroup: cb.GroupChanged(keys); break;
    case kLink: cb.LinkChanged(keys); break;
    case kLayer: cb.LayerChanged(keys); break;
    case kName: cb.NameChanged(keys); break;
    case kKinds: break;
  }
}
