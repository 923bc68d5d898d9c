// The host's scene event manager (see ISceneEventManager.h) and the side the
// scene uses to report events. Internal to host/scene.
#pragma once

#include "ISceneEventManager.h"
#include "NodeEventLog.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class SceneEventManager : public ISceneEventManager {
public:
  static SceneEventManager& Get();

  CallbackKey RegisterCallback(INodeEventCallback* cb, BOOL polling, DWORD delayMilliseconds, BOOL owner) override;
  void UnRegisterCallback(CallbackKey key) override;

  // What the scene reports.
  void NodeAdded(INode* node);
  void NodeDeleted(INode* node);
  // count nodes are about to be deleted, each with its own event.
  void DeletionsComing(std::size_t count);
  void SelectionSet(const std::vector<INode*>& touched);
  void GroupChanged(INode* node);

  void Deliver();

private:
  // In the order of delivery.
  enum Kind { kAdded, kDeleted, kSelection, kGroup, kLink, kLayer, kName, kKinds };
  struct Registration {
    CallbackKey key;
    INodeEventCallback* cb;
    bool owner;
    bool removed = false;
    // Where the callback reads each kind's log from.
    NodeEventLog::Position read[kKinds] = {};
    // The selection events it has had: a selection event may name no node.
    std::uint64_t selectionsSeen = 0;
  };
  // Records an event of kind (not a selection) for node, when there is a node.
  void NodeEvent(Kind kind, INode* node);
  // Calls the callback's handler of kind.
  static void Call(INodeEventCallback& cb, Kind kind, NodeEventNamespace::NodeKeyTab& keys);
  void Listen();
  void Record(Kind kind, std::span<const NodeEventNamespace::NodeKey> keys);
  static void Free(Registration& r);
  // Drops what every registered callback has had.
  void DropDelivered();

  std::vector<std::unique_ptr<Registration>> regs_;
  NodeEventLog logs_[kKinds];
  std::uint64_t selections_ = 0;
  // Registrations not removed.
  std::size_t listeners_ = 0;
  CallbackKey nextKey_ = 1;
  bool delivering_ = false;
  bool listening_ = false;
};
