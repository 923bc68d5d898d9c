// The material of a node: INode's material reference, declared in
// scene/INode.h and kept here with the materials.
#include "MtlBase.h"
#include "RefNoticeRestore.h"
#include "scene/INode.h"
#include "undo/Hold.h"

Mtl* INode::GetMtl() {
  ReferenceTarget* target = GetReference(MTL_REF);
  return target ? static_cast<Mtl*>(target->GetInterface(I_MTL)) : nullptr;
}

void INode::SetMtl(Mtl* matl) {
  if (GetReference(MTL_REF) == matl) return;
  if (theHold.Holding()) theHold.Put(new RefNoticeRestore(this, REFMSG_NODE_MATERIAL_CHANGED, RefNoticeRestore::Before));
  ReplaceReference(MTL_REF, matl);
  if (theHold.Holding()) theHold.Put(new RefNoticeRestore(this, REFMSG_NODE_MATERIAL_CHANGED, RefNoticeRestore::After));
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_MATERIAL_CHANGED);
}
