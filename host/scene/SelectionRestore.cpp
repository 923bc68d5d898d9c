/*
 * Undoes and redoes a selection change by holding the selection before and after it as handles.
 * Handles are resolved again on each run, so a node deleted in the meantime is dropped rather than
 * reached through a stale pointer.
 */
#include "SelectionRestore.h"

#include "INode.h"
#include "Interface.h"

namespace {

std::vector<AnimHandle> Handles(const std::vector<INode*>& nodes) {
  std::vector<AnimHandle> handles;
  for (INode* node : nodes) handles.push_back(Animatable::GetHandleByAnim(node));
  return handles;
}

std::vector<INode*> LiveNodes(const std::vector<AnimHandle>& handles) {
  std::vector<INode*> nodes;
  for (AnimHandle h : handles) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(h));
    if (node && node->IsInScene()) nodes.push_back(node);
  }
  return nodes;
}

} // namespace

SelectionRestore::SelectionRestore(const std::vector<INode*>& before, const std::vector<INode*>& after)
    : before_(Handles(before)), after_(Handles(after)) {}

void SelectionRestore::Restore(int /*isUndo*/) { Put(before_, after_); }

void SelectionRestore::Redo() { Put(after_, before_); }

void SelectionRestore::Put(const std::vector<AnimHandle>& keep, const std::vector<AnimHandle>& other) {
  // Nodes losing the selection count as touched too; one in both lists appears twice.
  std::vector<INode*> touched = LiveNodes(keep);
  for (INode* node : LiveNodes(other)) touched.push_back(node);
  GetCOREInterface()->SetSelection(LiveNodes(keep), touched);
}
