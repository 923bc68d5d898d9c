// A RefNode's recorded parent and local children: referenced as a rule, kept
// by handle when the reference would close a reference cycle (the record's
// own helper node as the node's parent or child: helper node -> helper ->
// this record -> helper node).
#include "noderef/RefNode.h"

#include "scene/INode.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

// A zero handle means no link and is never looked up. An object of another type gives null, as
// does a handle that finds nothing.
ReferenceTarget* TargetOf(AnimHandle handle) {
  return handle ? dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle)) : nullptr;
}

} // namespace

ReferenceTarget* RefNode::GetRecordedParent() const {
  return parent_ ? parent_ : TargetOf(cyclicLinks_.parent);
}

// Works on a copy: the children kept by handle must not enter children_, whose count sets the next
// reference slot.
Tab<INode*> RefNode::GetChildren() const {
  Tab<INode*> children = children_;
  for (AnimHandle handle : cyclicLinks_.children)
    if (auto* child = dynamic_cast<INode*>(TargetOf(handle))) children.Append(child);
  return children;
}

void RefNode::HoldCyclicLinks() {
  if (theHold.Holding()) theHold.Put(new CyclicLinksRestore(this));
}

// Leaves at most one of the two links set, so GetRecordedParent can try the reference first and
// then the handle.
void RefNode::RecordParent(ReferenceTarget* parent) {
  const bool cyclic = parent && parent->LeadsTo(this);
  const AnimHandle kept = cyclic ? Animatable::GetHandleByAnim(parent) : 0;
  // Compared first, so an unchanged handle puts no undo record; the hold must come before the
  // assignment to capture the old value.
  if (kept != cyclicLinks_.parent) {
    HoldCyclicLinks();
    cyclicLinks_.parent = kept;
  }
  ReplaceReference(ParentRef(), cyclic ? nullptr : parent);
}

// The override is set even when the child is null or has its own RefNode; only the link is skipped
// then.
void RefNode::LearnChildAdded(INode* child) {
  SetOverrideOnce(OverrideChildren, TRUE);
  if (!child || FindRefNode(child)) return;
  if (child->LeadsTo(this)) {
    const AnimHandle handle = Animatable::GetHandleByAnim(child);
    std::vector<AnimHandle>& kept = cyclicLinks_.children;
    if (std::find(kept.begin(), kept.end(), handle) != kept.end()) return;
    HoldCyclicLinks();
    kept.push_back(handle);
    return;
  }
  // The slot is taken before the append: with two children it is FirstChildRef() + 2, the place
  // the append then creates for ReplaceReference to fill.
  const int slot = FirstChildRef() + children_.Count();
  children_.Append(nullptr);
  ReplaceReference(slot, child);
}

void RefNode::CollectCyclicChildren(INode* node) {
  std::vector<AnimHandle> kept;
  for (AnimHandle handle : cyclicLinks_.children) {
    auto* child = dynamic_cast<INode*>(TargetOf(handle));
    if (child && child->GetParentNode() == node && !FindRefNode(child)) kept.push_back(handle);
  }
  // Handles are only ever dropped here, so equal sizes mean nothing changed.
  if (kept.size() == cyclicLinks_.children.size()) return;
  HoldCyclicLinks();
  cyclicLinks_.children = std::move(kept);
}

BOOL RefNode::KeepLinkWithoutReference(int which, RefTargetHandle target) {
  if (!target) return FALSE;
  if (which == ParentRef() && (dynamic_cast<INode*>(target) || FindRefNode(target))) {
    cyclicLinks_.parent = Animatable::GetHandleByAnim(target);
    return TRUE;
  }
  if (which >= FirstChildRef() && which < LayerRef() && dynamic_cast<INode*>(target)) {
    cyclicLinks_.children.push_back(Animatable::GetHandleByAnim(target));
    return TRUE;
  }
  return FALSE;
}
