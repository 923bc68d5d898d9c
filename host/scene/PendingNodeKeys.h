// PendingNodeKeys: the nodes one kind of node event names until its next
// delivery, each once, in the order they were first reported. A merge or a
// deletion of thousands of nodes reports each of them to every registered
// callback, so a search of the list per report would make it quadratic; the
// set beside the list makes the test a lookup. Internal to host/scene.
#pragma once

#include "ISceneEventManager.h"

#include <unordered_set>
#include <vector>

class PendingNodeKeys {
public:
  // Adds key unless it is already pending.
  void Add(NodeEventNamespace::NodeKey key) {
    if (seen_.insert(key).second) keys_.push_back(key);
  }

  bool Empty() const { return keys_.empty(); }

  // The pending keys in order; none are pending after, so a node named again
  // is delivered again.
  NodeEventNamespace::NodeKeyTab Take() {
    NodeEventNamespace::NodeKeyTab tab;
    tab.Resize(static_cast<int>(keys_.size()));
    for (auto key : keys_) tab.Append(key);
    keys_.clear();
    // A fresh set: clearing one that held a whole merge would cost its
    // buckets at every later delivery.
    seen_ = {};
    return tab;
  }

private:
  std::vector<NodeEventNamespace::NodeKey> keys_;
  std::unordered_set<NodeEventNamespace::NodeKey> seen_;
};
