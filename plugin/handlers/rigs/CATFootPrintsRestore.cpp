/*
 * Remembers node transforms by handle and sets them again when the hold ends.
 */
#include "handlers/rigs/CATFootPrintsRestore.h"

#include "anim/AnimateMode.h"
#include "scene/INode.h"
#include "scene/Interface.h"

CATFootPrintsRestore::CATFootPrintsRestore(const Tab<INode*>& nodes) {
  for (int i = 0; i < nodes.Count(); ++i) {
    // Skipped for both lists, so that one index means the same node in each.
    if (!nodes[i]) continue;
    nodes_.push_back(nodes[i]->GetHandle());
    tms_.push_back(nodes[i]->GetNodeTM(0));
  }
}

void CATFootPrintsRestore::EndHold() {
  const bool wasAnimating = Animating();
  if (!wasAnimating) AnimateOn();
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (INode* node = GetCOREInterface()->GetINodeByHandle(nodes_[i])) node->SetNodeTM(0, tms_[i]);
  if (!wasAnimating) AnimateOff();
}
