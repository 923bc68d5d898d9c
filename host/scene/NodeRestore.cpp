#include "NodeRestore.h"

#include "INode.h"
#include "Interface.h"


namespace {

INode* NodeOf(AnimHandle handle) { return static_cast<INode*>(Animatable::GetAnimByHandle(handle)); }

// The index of node among its parent's children.
int IndexInParent(INode* node) {
  INode* parent = node->GetParentNode();
  if (!parent) return -1;
  for (int i = 0; i < parent->NumberOfChildren(); ++i)
    if (parent->GetChildNode(i) == node) return i;
  return -1;
}

} // namespace

NodeLinkRestore::NodeLinkRestore(INode* child, INode* oldParent, int oldIndex, INode* newParent)
    : child_(Animatable::GetHandleByAnim(child)), oldParent_(Animatable::GetHandleByAnim(oldParent)),
      oldIndex_(oldIndex), newParent_(Animatable::GetHandleByAnim(newParent)) {}

void NodeLinkRestore::Restore(int /*isUndo*/) {
  INode* child = NodeOf(child_);
  INode* parent = NodeOf(oldParent_);
  if (!child || !parent) return;
  child->RemoveFromParent();
  child->InsertUnder(parent, oldIndex_);
}

void NodeLinkRestore::Redo() {
  INode* child = NodeOf(child_);
  INode* parent = NodeOf(newParent_);
  if (!child || !parent) return;
  child->RemoveFromParent();
  child->InsertUnder(parent, -1);
}

NodeDeleteRestore::NodeDeleteRestore(INode* node)
    : node_(node), parent_(Animatable::GetHandleByAnim(node->GetParentNode())), index_(IndexInParent(node)) {}

NodeDeleteRestore::~NodeDeleteRestore() {
  if (deleted_) Interface::FreeNode(node_);
}

void NodeDeleteRestore::Restore(int /*isUndo*/) {
  if (!deleted_) return;
  INode* parent = NodeOf(parent_);
  // A parent deleted for good since leaves the node at the top level.
  if (!parent || !parent->IsInScene()) {
    parent = GetCOREInterface()->GetRootNode();
    index_ = -1;
  }
  node_->inScene_ = true;
  node_->InsertUnder(parent, index_);
  deleted_ = false;
}

void NodeDeleteRestore::Redo() {
  if (deleted_) return;
  index_ = IndexInParent(node_);
  node_->RemoveFromParent();
  node_->parent_ = nullptr;
  node_->inScene_ = false;
  deleted_ = true;
}

NodeNameRestore::NodeNameRestore(INode* node, MSTR before)
    : node_(Animatable::GetHandleByAnim(node)), before_(std::move(before)) {}

void NodeNameRestore::Restore(int isUndo) {
  INode* node = NodeOf(node_);
  if (!node) return;
  if (isUndo) after_ = node->name_;
  Put(before_);
}

void NodeNameRestore::Redo() { Put(after_); }

void NodeNameRestore::Put(const MSTR& name) {
  INode* node = NodeOf(node_);
  if (!node) return;
  node->name_ = name;
  node->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}
