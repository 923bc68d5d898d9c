// NodeCallback: the node-event callback of one helper, registered with the
// scene event manager while the helper lives (its key is the helper's
// nodeCallbackKey).
#pragma once

#include "scene/ISceneEventManager.h"

class KelvaronsHelper;

class NodeCallback : public INodeEventCallback {
public:
  explicit NodeCallback(KelvaronsHelper* helper) : helper_(helper) {}
  KelvaronsHelper* GetHelper() const { return helper_; }
  // Each node of the event tells its dependents that its grouping changed
  // (helper/SceneNotificationsNodes.cpp).
  void GroupChanged(NodeKeyTab& nodes) override;

private:
  KelvaronsHelper* helper_;
};
