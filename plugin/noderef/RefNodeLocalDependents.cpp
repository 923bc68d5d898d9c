// What a RefNode learns at a collect about scene objects outside the
// reference that use its node: a level of the node's object chain with
// outside dependents (kept as the object reference for the re-apply), and
// whether the node itself must survive an unload.
#include "noderef/RefNode.h"

#include "noderef/RefModifierStack.h"
#include "noderef/SharedModStacks.h"
#include "objects/IDerivedObject.h"
#include "records/FlagBits.h"
#include "scene/INode.h"

Object* RefNode::CollectObjLocDep(INode* node) {
  if (!node || TestOverrideFlag(ModsFullStack)) return nullptr;
  Object* base = nullptr;
  if (ChainHasOutsideDependents(this, node->GetObjectRef(), base)) {
    SetOverrideFlag(OverrideObjLocDep, TRUE, FALSE);
    if (objLocDepObject_ != node->GetObjectRef()) ReplaceReference(ObjLocDepRef(), node->GetObjectRef());
    return nullptr;
  }
  // Every node's collect clears it: in place, as the call without hold does.
  ChangeFlagBits<DWORD>(&overrideFlags_, OverrideObjLocDep, FALSE);
  // Nearly always empty already: emptying it anyway had the host read the
  // slot count and the slot only to find nothing to drop. Dropping it tells
  // others, who may change the chain: its base is then found again.
  if (!objLocDepObject_) return base;
  DeleteReference(ObjLocDepRef());
  return nullptr;
}

void RefNode::UpdateLocalDependents() {
  if (TestOverrideFlag(ModsReplaced)) {
    SetOverrideFlag(RefNodeOverride::HasLocalDependents, TRUE, FALSE);
    return;
  }
  INode* node = GetNode();
  bool local = false;
  // A node grouped locally under a parent outside the reference stays with
  // that group. The parent is looked at only when it was set locally: the
  // unload asks this of every record, and a recorded parent record is
  // another record to meet cold and cast.
  auto* parentNode = TestOverrideFlag(OverrideParent) ? dynamic_cast<INode*>(GetRecordedParent()) : nullptr;
  if (parentNode && parentNode->IsGroupMember()) local = true;
  else local = node && HasOutsideDependents(this, node);
  ChangeFlagBits<DWORD>(&overrideFlags_, RefNodeOverride::HasLocalDependents, local ? TRUE : FALSE);
}
