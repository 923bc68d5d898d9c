// How a RefNode learns local changes live: the gate of NotifyRefChanged by
// operation state, and the two message tables behind it (messages from the
// node, messages from the record's other targets).
#include "noderef/RefNode.h"

#include "helper/SceneNotifications.h"
#include "mtl/MtlBase.h"
#include "noderef/MaterialCaptureRestore.h"
#include "noderef/RefNodeMessages.h"
#include "noderef/RefNodeProperties.h"
#include "scene/INode.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// Part ids of the structure messages: the first is never a local change, the
// second asks for a comparison at the next collect instead of one now.
constexpr PartID kIgnoredPart = 0x20000000;
constexpr PartID kLaterComparePart = 214;
// The part id of a node change after which the base object may be another.
constexpr PartID kAllPartsButDisplay = 0x800037FF;
// The host's other message of a renamed modifier.
constexpr RefMessage kModifierRenamed = 0x285;

// REFMSG_KV_CHILD_LINKED carries the child node in its part id.
INode* NodeFromPart(PartID partID) { return reinterpret_cast<INode*>(static_cast<std::uintptr_t>(partID)); }

} // namespace

RefResult RefNode::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                    BOOL) {
  // Whatever fails here must not reach the host's message dispatch.
  try {
    LearnMessage(hTarget, partID, message);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefNode::LearnMessage(RefTargetHandle hTarget, PartID partID, RefMessage message) {
  if (!loaded_ || !hTarget) return;
  const bool fromNode = hTarget == BaseSlotTarget();
  switch (GetOperationState()) {
  case Idle:
    if (IsHoldRestoring()) {
      // Undo and redo are never learned; the tree only follows the structure.
      if (fromNode && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) RebuildSubAnimTree();
      if (fromNode) FollowRestoredProperties(partID, message);
      return;
    }
    break;
  case Loading:
    // Everything a load changes is the plug-in's own doing, except that a
    // re-applied parent record asks its children to re-apply their parent.
    if (fromNode && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) DeferRebuild();
    else if (hTarget == parent_ && message == REFMSG_KV_CHILDREN_APPLIED && TestOverrideFlag(OverrideParent))
      ApplyOverrideParent();
    // Another record's modifier re-apply may change a stack this record
    // shares: those changes are learned.
    if (!IsOverridingModifiers() || !notOverridingMods_) return;
    break;
  default:
    return;
  }
  if (fromNode) LearnNodeMessage(partID, message);
  else LearnOtherMessage(hTarget, partID, message);
}

void RefNode::LearnNodeMessage(PartID partID, RefMessage message) {
  INode* node = GetNode();
  if (!node) return;
  switch (message) {
  case REFMSG_CHANGE:
    if (partID == kAllPartsButDisplay && baseObjectMayChange_) {
      baseObjectMayChange_ = FALSE;
      RetargetBaseObjectRefAnims();
      OnModifierStackChanged();
    }
    break;
  case REFMSG_MODIFIER_ADDED:
    OnModifierStackChanged();
    break;
  case REFMSG_CONTROLREF_CHANGE:
  case REFMSG_SUBANIM_STRUCTURE_CHANGED:
  case REFMSG_KV_HOST_EVENT:
    LearnStructureChange(partID);
    break;
  case REFMSG_NODE_WIRECOLOR_CHANGED: {
    // Not undoable: undoing the colour leaves the override, as the user
    // still changed it locally once.
    const DWORD before = wireColor_;
    CaptureWireColor(GetNode());
    if (wireColor_ != before) SetOverrideFlag(OverrideWireColor, TRUE, FALSE);
    break;
  }
  case REFMSG_NODE_MATERIAL_CHANGED:
    LearnMaterialChange(node);
    break;
  case REFMSG_NODE_GI_PROP_CHANGED:
  case REFMSG_NODE_RENDERING_PROP_CHANGED:
  case REFMSG_KV_NODE_RENDER_PROPS:
    LearnRenderChange();
    break;
  case REFMSG_NODE_DISPLAY_PROP_CHANGED:
    LearnDisplayChange(partID);
    break;
  case REFMSG_NODE_PRE_DELETE:
    // The user deletes a merged node: its helper remembers the name, so the
    // next load deletes it again, and drops this record, which may be freed
    // by it (nothing of it is touched afterwards).
    if (KelvaronsHelper* owner = GetOwner()) RemoveRefNodeRecord(owner, this);
    break;
  case REFMSG_KV_NODE_LINKED:
    LearnParentChange(node);
    break;
  case REFMSG_KV_CHILD_LINKED:
    LearnChildAdded(NodeFromPart(partID));
    break;
  case REFMSG_KV_NODE_GROUPED:
    SetOverrideOnce(OverrideGrouping, TRUE);
    CaptureGroupFlags(GetNode());
    break;
  case REFMSG_KV_NODE_LAYER_CHANGED: {
    // The layer change and its override are one undo step of their own when
    // the host did not open one.
    const bool opened = !theHold.Holding();
    if (opened) theHold.Begin();
    SetOverrideOnce(OverrideLayer, TRUE);
    SetLayerReference();
    if (opened) theHold.Accept(L"Layer Override");
    break;
  }
  case REFMSG_KV_NODE_DISPLAY_PROPS:
    SetOverrideOnce(OverridePropsDisplay, FALSE);
    CapturePropsDisplay(GetNode());
    break;
  case REFMSG_KV_NODE_USER_PROPS:
    SetOverrideOnce(OverridePropsUser, TRUE);
    CapturePropsUser(GetNode());
    break;
  case REFMSG_KV_NODE_BONE_PROPS:
    SetOverrideOnce(OverridePropsBone, TRUE);
    CapturePropsBone(GetNode());
    break;
  default:
    break;
  }
}

void RefNode::LearnOtherMessage(RefTargetHandle hTarget, PartID, RefMessage message) {
  if (hTarget == parent_) return;
  if (message == REFMSG_CHANGE || message == REFMSG_NODE_NAMECHANGE || message == kModifierRenamed) {
    LearnModifierMessage(hTarget, message);
    return;
  }
  auto* node = hTarget && hTarget->SuperClassID() == BASENODE_CLASS_ID ? static_cast<INode*>(hTarget) : nullptr;
  // Dropped children leave null entries: only a node can be one of them.
  const int child = node ? children_.Find(node) : -1;
  if (child < 0) return;
  INode* childNode = children_[child];
  switch (message) {
  case REFMSG_KV_NODE_LINKED:
    // Linked elsewhere: no longer a local child of this node. The entry stays
    // (null) until the next re-target purges it.
    if (childNode->GetParentNode() != GetNode()) DeleteReference(FirstChildRef() + child);
    break;
  case REFMSG_KV_NODE_RECORD_ADDED:
    // The child now comes from a reference itself; its own record keeps its
    // parent.
    if (FindRefNode(childNode)) DeleteReference(FirstChildRef() + child);
    break;
  default:
    break;
  }
}

void RefNode::SetOverrideOnce(DWORD mask, BOOL undoable) {
  if (!TestOverrideFlag(mask)) SetOverrideFlag(mask, TRUE, undoable);
}

void RefNode::LearnStructureChange(PartID partID) {
  if (partID == kIgnoredPart) return;
  if (partID == kLaterComparePart) {
    SetDirty();
    return;
  }
  CompareOSModifiers();
  Refresh();
  // The display interface's switches can change without a message of their
  // own; a structure change of the node is when they are compared.
  INode* node = GetNode();
  INodeDisplayControl* control = node ? GetDisplayControl(node) : nullptr;
  const DWORD renderBefore = renderFlags_ & kRenderDisplayControlBits;
  CaptureRenderInterfaceBits(control);
  if ((renderFlags_ & kRenderDisplayControlBits) != renderBefore) SetOverrideOnce(OverridePropsRender, TRUE);
  const USHORT displayBefore = displayFlags_ & kDisplayByLayerBit;
  CaptureDisplayInterfaceBit(control);
  if ((displayFlags_ & kDisplayByLayerBit) != displayBefore) SetOverrideOnce(OverridePropsDisplay, TRUE);
}

void RefNode::LearnMaterialChange(INode* node) {
  Mtl* current = node->GetMtl();
  if (current == material_) return;
  if (!TestOverrideFlag(OverrideMaterial)) {
    // The captured pointer is not a reference: the slot must read empty
    // before it starts referencing. An undo gives the capture back.
    if (theHold.Holding()) theHold.Put(new MaterialCaptureRestore(this));
    material_ = nullptr;
    SetOverrideFlag(OverrideMaterial, TRUE, TRUE);
  }
  ReplaceReference(MaterialRef(), current);
}

void RefNode::LearnRenderChange() {
  if (TestOverrideFlag(OverridePropsRender)) {
    CapturePropsRender(GetNode());
    return;
  }
  const DWORD flags = renderFlags_;
  int ints[5];
  float floats[9];
  std::copy(std::begin(renderInts_), std::end(renderInts_), ints);
  std::copy(std::begin(renderFloats_), std::end(renderFloats_), floats);
  CapturePropsRender(GetNode());
  bool changed = renderFlags_ != flags;
  for (int i = 0; i < 5 && !changed; ++i) changed = renderInts_[i] != ints[i];
  // Exact, and an unordered pair (a NaN on either side) counts as a change.
  for (int i = 0; i < 9 && !changed; ++i) changed = !(renderFloats_[i] == floats[i]);
  if (changed) SetOverrideFlag(OverridePropsRender, TRUE, TRUE);
}

void RefNode::LearnDisplayChange(PartID partID) {
  if (partID & PART_DISP_HIDE) {
    const USHORT before = displayFlags_ & kDisplayHidden;
    CaptureHidden(GetNode());
    if ((displayFlags_ & kDisplayHidden) != before) SetOverrideOnce(OverrideHidden, TRUE);
  }
  if (partID & PART_DISP_FREEZE) {
    const USHORT before = displayFlags_ & kDisplayFrozen;
    CaptureFrozen(GetNode());
    if ((displayFlags_ & kDisplayFrozen) != before) SetOverrideOnce(OverrideFrozen, TRUE);
  }
  if (partID & (PART_DISP_HIDE | PART_DISP_FREEZE)) return;
  if (TestOverrideFlag(OverridePropsDisplay)) {
    CapturePropsDisplay(GetNode());
    return;
  }
  const USHORT flags = displayFlags_;
  const BYTE values[2] = {displayValues_[0], displayValues_[1]};
  CapturePropsDisplay(GetNode());
  if (displayFlags_ != flags || displayValues_[0] != values[0] || displayValues_[1] != values[1])
    SetOverrideFlag(OverridePropsDisplay, TRUE, TRUE);
}

void RefNode::FollowRestoredProperties(PartID partID, RefMessage message) {
  // The captured properties are what the next edit is compared with; left at
  // a value the undo took back, the same edit made again would look like no
  // change and be lost at the next reload.
  switch (message) {
  case REFMSG_NODE_DISPLAY_PROP_CHANGED:
    if (partID & PART_DISP_HIDE) CaptureHidden(GetNode());
    if (partID & PART_DISP_FREEZE) CaptureFrozen(GetNode());
    if (!(partID & (PART_DISP_HIDE | PART_DISP_FREEZE))) CapturePropsDisplay(GetNode());
    break;
  case REFMSG_NODE_GI_PROP_CHANGED:
  case REFMSG_NODE_RENDERING_PROP_CHANGED:
  case REFMSG_KV_NODE_RENDER_PROPS:
    CapturePropsRender(GetNode());
    break;
  default:
    break;
  }
}

void RefNode::LearnParentChange(INode* node) {
  SetOverrideOnce(OverrideParent, TRUE);
  INode* parent = node->GetParentNode();
  ReferenceTarget* recorded = nullptr;
  if (parent && !parent->IsRootNode()) {
    RefNode* parentRecord = FindRefNode(parent);
    recorded = parentRecord ? static_cast<ReferenceTarget*>(parentRecord) : parent;
  }
  RecordParent(recorded);
  // Setting the world transform again makes the controller take the new
  // parent into account for good.
  node->SetNodeTM(0, node->GetNodeTM(0));
}

void RefNode::LearnModifierMessage(RefTargetHandle hTarget, RefMessage message) {
  const bool rename = message != REFMSG_CHANGE;
  // In whole-stack mode the object-space modifiers are the local stack's:
  // nothing of theirs is learned one by one.
  const bool fullStack = TestOverrideFlag(ModsFullStack) != 0;
  if (fullStack && hTarget->SuperClassID() == OSM_CLASS_ID) return;
  if (!fullStack) {
    for (int i = 0; i < osRefMods_.Count(); ++i) {
      if (!osRefMods_[i] || osRefMods_[i]->mod != hTarget) continue;
      rename ? RecordModRename(false, i) : RecordModToggles(false, i);
      return;
    }
  }
  for (int i = 0; i < wsRefMods_.Count(); ++i) {
    if (!wsRefMods_[i] || wsRefMods_[i]->mod != hTarget) continue;
    rename ? RecordModRename(true, i) : RecordModToggles(true, i);
    return;
  }
}
