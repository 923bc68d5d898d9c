/*
 * Undo records for a node's parent link, its presence in the scene and its name. A presence record
 * owns the node while out_ is true; PutIn gives it back to the scene and TakeOut claims it.
 * NodeCreatedRestore and NodeDeletedRestore only announce, and depend on order: on undo the
 * created record must run before NodeCreateRestore takes the node out, and on redo each must run
 * after its partner has moved the node.
 */
#include "NodeRestore.h"

#include "INode.h"
#include "Interface.h"
#include "core/MaxException.h"
#include "io/HostLog.h"
#include "notify/Notify.h"

#include <exception>

namespace {

// The cast checks no type, so the handle must be a node's. Null passes through as null.
INode* NodeOf(AnimHandle handle) { return static_cast<INode*>(Animatable::GetAnimByHandle(handle)); }

// Announcements of an undo or redo that makes a node come or go. A failing
// handler must not stop the replay half-way (the rest of the step would be
// lost with the scene half put back): its error goes to the host log.
void Broadcast(int code, void* callParam) {
  try {
    BroadcastNotification(code, callParam);
  } catch (const MAXException& e) {
    GetHostLog().Warning(FormatWide(L"A handler of notification %d failed during undo or redo: %s", code,
                                    e.ErrorMessage().data()));
  } catch (const std::exception& e) {
    // what() is narrow text, hence %hs in the wide format.
    GetHostLog().Warning(FormatWide(L"A handler of notification %d failed during undo or redo: %hs", code, e.what()));
  }
}

void AnnounceAdded(INode* node) {
  Broadcast(NOTIFY_NODE_CREATED, node);
  Broadcast(NOTIFY_SCENE_ADDED_NODE, node);
}

void AnnounceDeleting(INode* node) {
  // Taken before the broadcast, because node may dangle afterwards; the check below compares the
  // pointer before using it.
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  Broadcast(NOTIFY_SCENE_PRE_DELETED_NODE, node);
  // A handler may have taken the node away meanwhile.
  if (NodeOf(handle) == node && node->IsInScene()) node->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_PRE_DELETE);
}

void AnnounceDeleted() { Broadcast(NOTIFY_SCENE_POST_DELETED_NODE, nullptr); }

} // namespace

NodeLinkRestore::NodeLinkRestore(INode* child, INode* oldParent, int oldIndex, INode* newParent)
    : child_(Animatable::GetHandleByAnim(child)), oldParent_(Animatable::GetHandleByAnim(oldParent)),
      oldIndex_(oldIndex), newParent_(Animatable::GetHandleByAnim(newParent)) {}

void NodeLinkRestore::Restore(int /*isUndo*/) {
  INode* child = NodeOf(child_);
  INode* parent = NodeOf(oldParent_);
  if (!child || !parent) return;
  // Unlinked first, so the child is never under two parents.
  child->RemoveFromParent();
  child->InsertUnder(parent, oldIndex_);
}

void NodeLinkRestore::Redo() {
  INode* child = NodeOf(child_);
  INode* parent = NodeOf(newParent_);
  if (!child || !parent) return;
  child->RemoveFromParent();
  // The record keeps no index for the new parent, so -1 stands in for one.
  child->InsertUnder(parent, -1);
}

// Reads parent and index at once, so the node must still be linked under its parent.
NodePresenceRestore::NodePresenceRestore(INode* node, bool out)
    : node_(node), handle_(Animatable::GetHandleByAnim(node)),
      parent_(Animatable::GetHandleByAnim(node->GetParentNode())), index_(node->IndexInParent()), out_(out) {}

// A record discarded while the node is out is its last owner and frees it.
NodePresenceRestore::~NodePresenceRestore() {
  if (out_) Interface::FreeNode(node_);
}

// While the node is in the scene the record does not own it, so it is looked up by handle instead
// of trusting node_.
INode* NodePresenceRestore::NodeInScene() const {
  if (out_) return nullptr;
  INode* node = NodeOf(handle_);
  return node && node->IsInScene() ? node : nullptr;
}

void NodePresenceRestore::PutIn() {
  if (!out_) return;
  INode* parent = NodeOf(parent_);
  // A parent deleted for good since leaves the node at the top level.
  if (!parent || !parent->IsInScene()) {
    parent = GetCOREInterface()->GetRootNode();
    // The old index counted places under the lost parent and means nothing under the root.
    index_ = -1;
  }
  node_->inScene_ = true;
  node_->InsertUnder(parent, index_);
  // From here the destructor leaves the node alone.
  out_ = false;
}

void NodePresenceRestore::TakeOut(INode* node) {
  node_ = node;
  // Parent and index are read afresh before unlinking loses them, as the node may have moved since
  // the record was made.
  parent_ = Animatable::GetHandleByAnim(node->GetParentNode());
  index_ = node->IndexInParent();
  node->TakeOutOfTree();
  out_ = true;
}

void NodeDeleteRestore::Restore(int /*isUndo*/) {
  if (!out_) return;
  PutIn();
  AnnounceAdded(node_);
}

void NodeDeleteRestore::Redo() {
  INode* node = NodeInScene();
  if (!node) return;
  AnnounceDeleting(node);
  // A handler may have taken the node out meanwhile.
  if (INode* still = NodeInScene()) TakeOut(still);
}

NodeDeletedRestore::NodeDeletedRestore(INode* node) : node_(Animatable::GetHandleByAnim(node)) {}

// Checks that the node is really out, so a redo that left it in the scene announces nothing.
void NodeDeletedRestore::Redo() {
  INode* node = NodeOf(node_);
  if (node && !node->IsInScene()) AnnounceDeleted();
}

void NodeCreateRestore::Restore(int /*isUndo*/) {
  INode* node = NodeInScene();
  if (!node) return;
  TakeOut(node);
  AnnounceDeleted();
}

// Silent on purpose of order: NodeCreatedRestore::Redo makes the announcement once the node is in.
void NodeCreateRestore::Redo() { PutIn(); }

NodeCreatedRestore::NodeCreatedRestore(INode* node) : node_(Animatable::GetHandleByAnim(node)) {}

void NodeCreatedRestore::Restore(int /*isUndo*/) {
  INode* node = NodeOf(node_);
  if (node && node->IsInScene()) AnnounceDeleting(node);
}

void NodeCreatedRestore::Redo() {
  INode* node = NodeOf(node_);
  if (node && node->IsInScene()) AnnounceAdded(node);
}

NodeNameRestore::NodeNameRestore(INode* node, MSTR before)
    : node_(Animatable::GetHandleByAnim(node)), before_(std::move(before)) {}

void NodeNameRestore::Restore(int isUndo) {
  INode* node = NodeOf(node_);
  if (!node) return;
  // The name to redo is read at undo, before Put overwrites it.
  if (isUndo) after_ = node->name_;
  Put(before_);
}

void NodeNameRestore::Redo() { Put(after_); }

void NodeNameRestore::Put(const MSTR& name) {
  INode* node = NodeOf(node_);
  if (!node) return;
  // Named before notifying, so a dependent that asks for the name gets the new one.
  node->PutName(name);
  node->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}
