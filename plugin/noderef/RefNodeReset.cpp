// Advanced Reset on a RefNode: which overrides a reset choice clears, and
// which RefAnims it resets.
#include "noderef/RefNode.h"

#include "mtl/MtlBase.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "undo/Hold.h"

namespace {

// The reset flag bit of a record's object category; 0 for a category no
// reset choice names.
int CategoryResetBit(int category) {
  switch (category) {
  case GEOMOBJECT_CLASS_ID: return 0x8;
  case SHAPE_CLASS_ID: return 0x10;
  case LIGHT_CLASS_ID: return 0x20;
  case CAMERA_CLASS_ID: return 0x40;
  case HELPER_CLASS_ID: return 0x80;
  case WSM_OBJECT_CLASS_ID: return 0x100;
  case RefNode::kCategoryParticles: return 0x200;
  case RefNode::kCategoryBone: return 0x400;
  default: return 0;
  }
}

} // namespace

void RefNode::Reset(int flags) {
  if (!(flags & kResetSelectedNode)) {
    if (loaded_) CaptureCategory(GetNode());
    const int bit = CategoryResetBit(category_);
    if (!bit || !(flags & bit)) return;
  }
  if ((flags & kResetBaseObject) && TestOverrideFlag(ModsFullStack)) RestoreModifiers();
  if (flags & kResetModifiers) {
    const bool wasFullStack = TestOverrideFlag(ModsFullStack) != 0;
    ResetModifiers();
    // Nodes of the same reference that share a level have the same
    // changes of it: they are reset with this one.
    if (GetNode() && !wasFullStack) PropagateModifierReset();
  }
  if (flags & kResetTransform) {
    SetOverrideFlag(OverrideObjectOffsetTM, FALSE, TRUE);
    SetOverrideFlag(OverrideSkinPose, FALSE, TRUE);
    // The unload before the reload compares the node with these values:
    // they must be the node's own now, or it learns back what was reset.
    CaptureObjectOffset(GetNode());
    CaptureSkinPose(GetNode());
  }
  if (flags & kResetMaterial) {
    // The slot reads the material only while the bit is set: drop it first.
    DeleteReference(MaterialRef());
    SetOverrideFlag(OverrideMaterial, FALSE, TRUE);
    INode* node = GetNode();
    material_ = node ? node->GetMtl() : nullptr;
  }
  if (flags & kResetObjectProperties) {
    SetOverrideFlag(OverridePropsDisplay | OverridePropsRender | OverridePropsUser | OverridePropsBone |
                        OverrideWireColor | OverrideFrozen | OverrideHidden,
                    FALSE, TRUE);
    // As the object offset above: the unload compares the user properties.
    CapturePropsUser(GetNode());
  }
  if (flags & kResetParenting) {
    SetOverrideFlag(OverrideParent, FALSE, TRUE);
    DeleteReference(ParentRef());
    SetOverrideFlag(OverrideChildren, FALSE, TRUE);
    if (cyclicLinks_.parent || !cyclicLinks_.children.empty()) {
      HoldCyclicLinks();
      cyclicLinks_ = CyclicLinks();
    }
    {
      // The children's slots go with the table: an undo record of one of
      // them would come back at a slot that then names another reference.
      HoldSuspend quiet;
      for (int i = children_.Count() - 1; i >= 0; --i) DeleteReference(FirstChildRef() + i);
      children_.ZeroCount();
    }
    SetOverrideFlag(OverrideGrouping, FALSE, TRUE);
  }
  if (flags & kResetName) SetOverrideFlag(OverrideName, FALSE, TRUE);
  if (flags & kResetLayer) {
    SetOverrideFlag(OverrideLayer, FALSE, TRUE);
    DeleteReference(LayerRef());
  }
  RefBase::Reset(flags);
}

BOOL RefNode::ShouldResetRefAnim(RefAnim* record, int flags) {
  if (!record) return FALSE;
  const PathNumbers numbers = record->GetPathByNumber();
  if (numbers.Count() == 0) return FALSE;
  switch (numbers[0]) {
  case 0:
  case 4: return (flags & kResetBaseObject) ? TRUE : FALSE;
  case 2: return (flags & kResetModifiers) ? TRUE : FALSE;
  case 3: return (flags & kResetTransform) ? TRUE : FALSE;
  case 1:
  case 6:
  case 7: return (flags & kResetObjectProperties) ? TRUE : FALSE;
  default: return FALSE;
  }
}
