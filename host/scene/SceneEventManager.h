// The host's scene event manager (see ISceneEventManager.h) and the side the
// scene uses to report events. Internal to host/scene.
#pragma once

#include "ISceneEventManager.h"
#include "PendingNodeKeys.h"

#include <memory>
#include <vector>

class SceneEventManager : public ISceneEventManager {
public:
  static SceneEventManager& Get();

  CallbackKey RegisterCallback(INodeEventCallback* cb, BOOL polling, DWORD delayMilliseconds, BOOL owner) override;
  void UnRegisterCallback(CallbackKey key) override;

  // What the scene reports.
  void NodeAdded(INode* node);
  void NodeDeleted(INode* node);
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
    // Pending events of each kind; a selection event may name no node.
    PendingNodeKeys pending[kKinds];
    bool selectionPending = false;
  };
  // Records an event of kind for node, when there is a node.
  void NodeEvent(Kind kind, INode* node);
  // Calls the callback's handler of kind.
  static void Call(INodeEventCallback& cb, Kind kind, NodeEventNamespace::NodeKeyTab& keys);
  void Listen();
  void Record(Kind kind, const std::vector<NodeEventNamespace::NodeKey>& keys);
  static void Free(Registration& r);

  std::vector<std::unique_ptr<Registration>> regs_;
  CallbackKey nextKey_ = 1;
  bool delivering_ = false;
  bool listening_ = false;
};
