/*
 * Snapshots a RefNode's modifier lists and gives them back through PutModRecords. The constructor
 * fills the undo side; an undo fills the redo side, which Redo depends on. The node is looked up
 * by handle each time, so one that is gone is skipped.
 */
#include "noderef/RefModsRestore.h"

#include "noderef/RefNode.h"

RefModsRestore::RefModsRestore(RefNode* node) : node_(Animatable::GetHandleByAnim(node)) { Take(node, undo_); }

RefModsRestore::~RefModsRestore() {
  Free(undo_);
  Free(redo_);
}

RefNode* RefModsRestore::Node() const { return dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(node_)); }

void RefModsRestore::Take(RefNode* node, RefModsRestoreLists& into) {
  // An undo can run again after a redo, so the copies of the previous round are deleted before new
  // ones are taken.
  Free(into);
  into.ws = CopyRefModifiers(node->wsRefMods_);
  into.os = CopyRefModifiers(node->osRefMods_);
  into.deleted = CopyModRecords(node->RareLists().deletedMods);
  into.wsCount = node->wsModCount_;
  into.osCount = node->osModCount_;
  for (RefModifier* entry : into.ws) into.wsHandles.Append(Animatable::GetHandleByAnim(entry ? entry->mod : nullptr));
  for (RefModifier* entry : into.os) into.osHandles.Append(Animatable::GetHandleByAnim(entry ? entry->mod : nullptr));
}

void RefModsRestore::Free(RefModsRestoreLists& lists) {
  FreeRefModifiers(lists.ws);
  FreeRefModifiers(lists.os);
  FreeModRecords(lists.deleted);
  lists.wsHandles.ZeroCount();
  lists.osHandles.ZeroCount();
}

void RefModsRestore::Restore(int isUndo) {
  RefNode* node = Node();
  if (!node) return;
  if (isUndo) {
    // Taken before PutModRecords replaces the lists, or the redo side would hold the undone state.
    Take(node, redo_);
    hasRedo_ = true;
  } else {
    // A cancelled hold ends without EndHold: the next hold must snapshot
    // again.
    node->ClearAFlag(RefNode::kModsHeldFlag);
  }
  node->PutModRecords(undo_);
}

void RefModsRestore::Redo() {
  RefNode* node = Node();
  // Before any undo the redo side has only empty lists and zero counts, which must not replace the
  // node's records.
  if (node && hasRedo_) node->PutModRecords(redo_);
}

void RefModsRestore::EndHold() {
  if (RefNode* node = Node()) node->ClearAFlag(RefNode::kModsHeldFlag);
}
