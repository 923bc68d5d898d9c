// The helper's queries of its record tables, as the mixin and the manager
// window ask them.
#include "helper/KelvaronsHelper.h"

#include "noderef/RefNode.h"
#include "params/IParamBlock2.h"
#include "records/RefMaterial.h"

// Null has two meanings for the caller: the index is out of range, or the slot exists but holds no
// record.
ReferenceTarget* KelvaronsHelper::GetRefNode(int index) {
  if (index < 0 || index >= refNodes.Count()) return nullptr;
  return refNodes[index];
}

ReferenceTarget* KelvaronsHelper::GetRefMaterial(int index) {
  if (index < 0 || index >= refMaterials.Count()) return nullptr;
  return refMaterials[index];
}

// Records without a node are skipped, so positions need not match refNodes: if record 1 of three
// has no node, the result has two entries and its entry 1 belongs to record 2.
INodeTab KelvaronsHelper::GetNodes() {
  INodeTab nodes;
  for (int i = 0; i < refNodes.Count(); ++i) {
    INode* node = refNodes[i] ? refNodes[i]->GetNode() : nullptr;
    if (node) nodes.Append(1, &node);
  }
  return nodes;
}

int KelvaronsHelper::IsSelectedInManager(KelvaronsHelper* helper) {
  if (!helper || !helper->pblock) return 0;
  return helper->pblock->GetInt(PB_SELECTED_IN_MANAGER, 0);
}
