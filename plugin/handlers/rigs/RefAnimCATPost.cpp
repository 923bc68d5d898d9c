// The end-of-load fix-up of RefAnimCAT: each bone or hub object whose
// controller parameter no longer names its node's controller gets it back,
// and is swapped for a copy of itself so that everything holding it sees a
// freshly built object; then, in a hold, the footprints are put back where
// the override left them when that hold ends.
#include "handlers/rigs/RefAnimCAT.h"

#include "anim/Control.h"
#include "handlers/rigs/CATCalls.h"
#include "handlers/rigs/CATFootPrintsRestore.h"
#include "objects/Object.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "undo/Hold.h"
#include "util/SceneQueries.h"

#include <vector>

namespace {

constexpr PartID kAllPartsButDisplay = 0x800037FF;

// object as its dependents hold it becomes copy, where they allow it (and
// always for records).
void SwapForCopy(ReferenceTarget* object, ReferenceTarget* copy) {
  std::vector<ReferenceMaker*> makers;
  DependentIterator it(object);
  while (ReferenceMaker* maker = it.Next()) makers.push_back(maker);
  for (ReferenceMaker* maker : makers) {
    for (int j = 0; j < maker->NumRefs(); ++j) {
      if (maker->GetReference(j) != object) continue;
      if (maker->CanTransferReference(j) || maker->SuperClassID() == REFANIM_SUPER_CLASS_ID)
        maker->ReplaceReference(j, copy);
    }
  }
}

} // namespace

void RefAnimCAT::PostOverride() {
  ReferenceTarget* ctrl = GetAnim();
  FPValue v;
  if (!ctrl || !CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATRigNodes, v)) return;
  const Tab<INode*> nodes = ResultNodeTab(v);
  for (int i = 0; i < nodes.Count(); ++i) {
    INode* node = nodes[i];
    Object* object = node ? GetBaseObject(node) : nullptr;
    if (!IsCATBoneObject(object)) continue;
    IParamBlock2* block = object->GetParamBlock(0);
    Control* tm = node->GetTMController();
    if (!block || block->GetReferenceTarget(0) == tm) continue;
    block->SetValue(0, 0, static_cast<ReferenceTarget*>(tm));
    DefaultRemapDir remap;
    ReferenceTarget* copy = remap.CloneRef(object);
    if (!copy) return;
    SwapForCopy(object, copy);
    copy->NotifyDependents(FOREVER, kAllPartsButDisplay, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    copy->NotifyDependents(FOREVER, kAllPartsButDisplay, REFMSG_CHANGE);
  }
  if (!theHold.Holding()) return;
  Tab<INode*> footprints;
  CollectFootprintNodes(ctrl, footprints);
  theHold.Put(new CATFootPrintsRestore(footprints));
}
