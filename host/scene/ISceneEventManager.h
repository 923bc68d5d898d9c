// The scene event manager: plug-ins register node-event callbacks and are
// told, in batches, which nodes were added, deleted or changed their
// selection. Events are collected as they happen and delivered when the host
// is idle again: at the end of each top-level script expression, or when the
// host's idle step (DeliverSceneEvents) runs, and never while a hold is open
// or an undo or redo runs, so a callback may itself run undo. Each callback
// gets the events that happened while it was registered, one call per kind of
// event with the keys of the nodes concerned, in the order they happened.
// Kinds are delivered in the order Added, Deleted, SelectionChanged,
// GroupChanged, LinkChanged, LayerChanged, NameChanged.
#pragma once

#include "core/Tab.h"
#include "refs/RefTypes.h"

class INode;

namespace NodeEventNamespace {
// A node's key is its animatable handle: it finds nothing once the node is gone.
using NodeKey = AnimHandle;
using NodeKeyTab = Tab<NodeKey>;
// The node of a key, or null when it is gone.
INode* GetNodeByKey(NodeKey key);
NodeKey GetKeyByNode(INode* node);
} // namespace NodeEventNamespace

using CallbackKey = UINT;

// A node-event callback. Every event has an empty default.
class INodeEventCallback {
public:
  using NodeKeyTab = NodeEventNamespace::NodeKeyTab;
  virtual ~INodeEventCallback() = default;
  // Nodes that came into the scene (created or merged).
  virtual void Added(NodeKeyTab& /*nodes*/) {}
  // Nodes taken out of the scene; their keys no longer find them.
  virtual void Deleted(NodeKeyTab& /*nodes*/) {}
  // The selection was set: the nodes selected or deselected. Setting the
  // selection always makes this event, even when no node changed (as when a
  // script re-selects the selection) or no node is named.
  virtual void SelectionChanged(NodeKeyTab& /*nodes*/) {}
  // Nodes whose group flags changed (grouped, ungrouped, attached to a group,
  // opened or closed).
  virtual void GroupChanged(NodeKeyTab& /*nodes*/) {}
  // Nodes linked to another parent (NOTIFY_NODE_LINKED).
  virtual void LinkChanged(NodeKeyTab& /*nodes*/) {}
  // Nodes put on another layer (NOTIFY_NODE_LAYER_CHANGED).
  virtual void LayerChanged(NodeKeyTab& /*nodes*/) {}
  // Nodes renamed (NOTIFY_NODE_RENAMED).
  virtual void NameChanged(NodeKeyTab& /*nodes*/) {}
};

class ISceneEventManager {
public:
  virtual ~ISceneEventManager() = default;
  // Registers cb; answers its key (never 0). Polling callbacks, which would
  // fetch their events themselves, are not offered: polling TRUE answers 0
  // and registers nothing. The delay is not timed: events wait for the next
  // idle point whatever it says. With owner TRUE the manager deletes cb when
  // it is unregistered (after its current call, when it unregisters itself).
  virtual CallbackKey RegisterCallback(INodeEventCallback* cb, BOOL polling = FALSE, DWORD delayMilliseconds = 0,
                                       BOOL owner = FALSE) = 0;
  // Unregisters the callback of key; an unknown key does nothing. Its
  // undelivered events are dropped.
  virtual void UnRegisterCallback(CallbackKey key) = 0;
};

// The host's scene event manager.
ISceneEventManager* GetISceneEventManager();

// The host's idle step for node events: delivers what is pending unless a
// hold is open, an undo or redo runs or a delivery is already running.
void DeliverSceneEvents();
