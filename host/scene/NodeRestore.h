// The undo records of the scene tree: a node moved to another parent, and a
// node deleted from the scene. Internal to host/scene. Nodes are named by
// their handles, so a record whose node is gone does nothing.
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

// A node taken out of the scene. The record owns the node while the deletion
// stands, and frees it when the undo buffer drops the record then. It must
// be handed to the hold before any other record of the deletion, so that it
// is dropped after them.
class NodeDeleteRestore : public RestoreObj {
public:
  // Made while node is still in the tree.
  explicit NodeDeleteRestore(INode* node);
  ~NodeDeleteRestore() override;
  NodeDeleteRestore(const NodeDeleteRestore&) = delete;
  NodeDeleteRestore& operator=(const NodeDeleteRestore&) = delete;

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node delete"); }

private:
  INode* node_;
  AnimHandle parent_;
  int index_;
  // Whether the deletion stands (the node is out of the scene).
  bool deleted_ = true;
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
