#include "SceneEventManager.h"

#include "INode.h"
#include "notify/Notify.h"
#include "undo/Hold.h"

#include <algorithm>

namespace NodeEventNamespace {

INode* GetNodeByKey(NodeKey key) {
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(key));
  return node && node->IsInScene() && !node->IsRootNode() ? node : nullptr;
}

NodeKey GetKeyByNode(INode* node) { return Animatable::GetHandleByAnim(node); }

} // namespace NodeEventNamespace

namespace {

NodeEventNamespace::NodeKeyTab ToTab(std::vector<NodeEventNamespace::NodeKey>& keys) {
  NodeEventNamespace::NodeKeyTab tab;
  for (auto key : keys) tab.Append(key);
  keys.clear();
  return tab;
}

} // namespace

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
  regs_.push_back(std::move(reg));
  return regs_.back()->key;
}

void SceneEventManager::UnRegisterCallback(CallbackKey key) {
  for (auto it = regs_.begin(); it != regs_.end(); ++it) {
    Registration& r = **it;
    if (r.key != key || r.removed) continue;
    r.removed = true;
    // A callback may unregister itself from inside its own call: it is
    // freed once the delivery is over.
    if (!delivering_) {
      Free(r);
      regs_.erase(it);
    }
    return;
  }
}

void SceneEventManager::Free(Registration& r) {
  if (r.owner) delete r.cb;
  r.cb = nullptr;
}

void SceneEventManager::NodeAdded(INode* node) {
  if (!node) return;
  Record(Kind::Added, {NodeEventNamespace::GetKeyByNode(node)});
}

void SceneEventManager::NodeDeleted(INode* node) {
  if (!node) return;
  Record(Kind::Deleted, {NodeEventNamespace::GetKeyByNode(node)});
}

void SceneEventManager::SelectionSet(const std::vector<INode*>& touched) {
  std::vector<NodeEventNamespace::NodeKey> keys;
  for (INode* node : touched) keys.push_back(NodeEventNamespace::GetKeyByNode(node));
  Record(Kind::Selection, keys);
}

void SceneEventManager::GroupChanged(INode* node) {
  if (!node) return;
  Record(Kind::Group, {NodeEventNamespace::GetKeyByNode(node)});
}

void SceneEventManager::Record(Kind kind, const std::vector<NodeEventNamespace::NodeKey>& keys) {
  for (auto& reg : regs_) {
    if (reg->removed) continue;
    auto& list = kind == Kind::Added     ? reg->added
                 : kind == Kind::Deleted ? reg->deleted
                 : kind == Kind::Group   ? reg->grouped
                                         : reg->selected;
    for (auto key : keys)
      if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
    if (kind == Kind::Selection) reg->selectionPending = true;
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
    }
  } guard(*this);

  // Callbacks may cause further events (a callback that re-selects): those
  // are delivered in the same idle step, a bounded number of rounds.
  for (int round = 0; round < 16; ++round) {
    bool delivered = false;
    // By index: callbacks may register others while being called.
    for (std::size_t i = 0; i < regs_.size(); ++i) {
      Registration* r = regs_[i].get();
      if (!r->removed && !r->added.empty()) {
        delivered = true;
        auto tab = ToTab(r->added);
        r->cb->Added(tab);
      }
      if (!r->removed && !r->deleted.empty()) {
        delivered = true;
        auto tab = ToTab(r->deleted);
        r->cb->Deleted(tab);
      }
      if (!r->removed && r->selectionPending) {
        delivered = true;
        r->selectionPending = false;
        auto tab = ToTab(r->selected);
        r->cb->SelectionChanged(tab);
      }
      if (!r->removed && !r->grouped.empty()) {
        delivered = true;
        auto tab = ToTab(r->grouped);
        r->cb->GroupChanged(tab);
      }
    }
    if (!delivered) return;
  }
}
