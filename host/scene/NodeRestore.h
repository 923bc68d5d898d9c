// The undo records of the scene tree: a node moved to another parent, a node
// deleted from the scene or made in it, a node renamed. Internal to
// host/scene. Nodes are named by their handles, so a record whose node is
// gone does nothing.
#pragma once

#include "refs/RefTypes.h"
#include "undo/RestoreObj.h"

class INode;

// A child moved from one parent (at a position among its children) to the
// end of another parent's children.
class NodeLinkRestore : public RestoreObj {
public:
  NodeLinkRestore(INode* child, INode* oldParent, int oldIndex, INode* newParent);

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node link"); }

private:
  AnimHandle child_;
  AnimHandle oldParent_;
  int oldIndex_;
  AnimHandle newParent_;
};

// Where a node stands in the scene tree, and the node itself while it stands
// out of the scene: the first record of a node's deletion or creation. It
// must be handed to the hold before any other record of that deletion or
// creation, so that it is dropped after them. While the node is out of the
// scene the record owns it and frees it when the undo buffer drops the record;
// while the node is in the scene it is named by handle (something else may
// delete it for good meanwhile).
class NodePresenceRestore : public RestoreObj {
public:
  ~NodePresenceRestore() override;
  NodePresenceRestore(const NodePresenceRestore&) = delete;
  NodePresenceRestore& operator=(const NodePresenceRestore&) = delete;

protected:
  // Made while node is in the tree; out tells whether the change being
  // recorded leaves it out of the scene.
  NodePresenceRestore(INode* node, bool out);

  // The node while it is in the scene, else null.
  INode* NodeInScene() const;
  // Puts the node back under its former parent (at the top level when that
  // parent has left the scene); nothing unless the node is out.
  void PutIn();
  // Takes the node in the scene out of the tree, remembering its place.
  void TakeOut(INode* node);

  INode* node_;
  AnimHandle handle_;
  AnimHandle parent_;
  int index_;
  bool out_;
};

// A node deleted from the scene. Undo puts it back and announces it as the
// host announces a new node (NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE);
// redo announces the coming deletion (NOTIFY_SCENE_PRE_DELETED_NODE, then
// REFMSG_NODE_PRE_DELETE to the node's dependents) before it takes the node
// out again. NodeDeletedRestore closes the deletion.
class NodeDeleteRestore : public NodePresenceRestore {
public:
  explicit NodeDeleteRestore(INode* node) : NodePresenceRestore(node, true) {}

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node delete"); }
};

// The last record of a node's deletion: redo ends with
// NOTIFY_SCENE_POST_DELETED_NODE, once the node's references are gone again
// (nothing when the node was since deleted for good).
class NodeDeletedRestore : public RestoreObj {
public:
  explicit NodeDeletedRestore(INode* node);

  void Restore(int) override {}
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node deleted"); }

private:
  AnimHandle node_;
};

// A node made by the host. Undo takes it out of the scene and ends with
// NOTIFY_SCENE_POST_DELETED_NODE; redo puts it back (NodeCreatedRestore
// announces it).
class NodeCreateRestore : public NodePresenceRestore {
public:
  explicit NodeCreateRestore(INode* node) : NodePresenceRestore(node, false) {}

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node create"); }
};

// The last record of a node's creation, put just before the node is
// announced. Undo begins with what a deletion begins with
// (NOTIFY_SCENE_PRE_DELETED_NODE, REFMSG_NODE_PRE_DELETE), while the node is
// still whole; redo ends with NOTIFY_NODE_CREATED and NOTIFY_SCENE_ADDED_NODE.
class NodeCreatedRestore : public RestoreObj {
public:
  explicit NodeCreatedRestore(INode* node);

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node created"); }

private:
  AnimHandle node_;
};

// A node's rename: undo and redo put the names back and forth and tell the
// node's dependents REFMSG_NODE_NAMECHANGE again (nothing is broadcast).
class NodeNameRestore : public RestoreObj {
public:
  NodeNameRestore(INode* node, MSTR before);

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node name"); }

private:
  void Put(const MSTR& name);

  AnimHandle node_;
  MSTR before_;
  MSTR after_;
};
