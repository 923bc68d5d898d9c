// The apply steps of RefNode::Override: each puts one recorded override back
// onto the record's current node, through the same host setters the
// properties were captured from (RefNodeProperties.h).
#include "noderef/RefNode.h"

#include "mtl/MtlBase.h"
#include "noderef/RefNodeMessages.h"
#include "noderef/RefNodeProperties.h"
#include "objects/IDerivedObject.h"
#include "objects/LightObject.h"
#include "objects/Object.h"
#include "scene/INode.h"
#include "scene/LayerManager.h"
#include "util/ExclusionBookkeeping.h"
#include "util/SceneQueries.h"
#include "util/SelectionSetBookkeeping.h"

#include <vector>

namespace {

// The part id the kept-object re-apply tells the new objects' dependents.
constexpr PartID kAllPartsButDisplay = 0x800037FF;

// The next level of an object chain: a derived object's object, else null.
Object* NextDerivedLevel(Object* level) {
  if (!level || level->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  auto* derived = dynamic_cast<IDerivedObject*>(level);
  return derived ? derived->GetObjRef() : nullptr;
}

// Every dependent of from, except passOver and RefAnim records, gets each of
// its slots that holds from and that it lets go pointed at to.
void MoveDependents(ReferenceTarget* from, ReferenceTarget* to, ReferenceMaker* passOver) {
  std::vector<ReferenceMaker*> makers;
  DependentIterator it(from);
  while (ReferenceMaker* maker = it.Next()) makers.push_back(maker);
  for (ReferenceMaker* maker : makers) {
    if (maker == passOver || maker->SuperClassID() == REFANIM_SUPER_CLASS_ID) continue;
    for (int i = 0; i < maker->NumRefs(); ++i)
      if (maker->GetReference(i) == from && maker->CanTransferReference(i)) maker->ReplaceReference(i, to);
  }
}

} // namespace

void RefNode::ApplyOverrideName() {
  if (INode* node = GetNode()) node->SetName(overriddenName_.data());
}

void RefNode::ApplyOverrideMaterial() {
  if (INode* node = GetNode()) node->SetMtl(material_);
}

void RefNode::ApplyOverrideParent() { AttachToRecordedParent(false); }

void RefNode::RelinkToRecordedParent() { AttachToRecordedParent(true); }

void RefNode::AttachToRecordedParent(bool standInsStay) {
  INode* node = GetNode();
  if (!node) return;
  ReferenceTarget* parent = GetRecordedParent();
  if (!parent) {
    node->Detach(0, 0);
  } else if (auto* parentNode = dynamic_cast<INode*>(parent)) {
    parentNode->AttachChild(node, 0);
  } else if (auto* parentRecord = dynamic_cast<RefNode*>(parent)) {
    // A parent record not loaded yet holds the unload's stand-in, which its
    // own update replaces and deletes; a child put under it would go to the
    // root keeping its place in the world, and its local transform, which is
    // relative to the parent, would be lost. The parent record's re-applied
    // children, or the relink, link the node to the fresh parent.
    if (!parentRecord->IsLoaded() && !standInsStay) return;
    if (INode* recordNode = parentRecord->GetNode()) recordNode->AttachChild(node, 0);
  }
}

void RefNode::RelinkRecordedChildren() {
  INode* node = GetNode();
  if (!node) return;
  const Tab<INode*> children = GetChildren();
  for (INode* child : children)
    if (child) node->AttachChild(child, 0);
}

void RefNode::ApplyOverrideGrouping() {
  INode* node = GetNode();
  if (!node) return;
  node->SetGroupHead((groupFlags_ & kGroupHead) != 0);
  node->SetGroupMember((groupFlags_ & kGroupMember) != 0);
  node->SetGroupHeadOpen((groupFlags_ & kGroupHeadOpen) != 0);
  node->SetGroupMemberOpen((groupFlags_ & kGroupMemberOpen) != 0);
}

void RefNode::ApplyOverrideLayer() {
  INode* node = GetNode();
  if (!node || !layer_) return;
  if (IsLayerInScene(layer_)) {
    layer_->AddToLayer(node);
    return;
  }
  Interface13* core = GetCOREInterface13();
  ILayerManager* manager = core ? core->GetLayerManager() : nullptr;
  if (!manager) return;
  // The recorded layer left the scene; a scene layer of its name stands in
  // for it and becomes the recorded one.
  if (ILayer* same = manager->GetLayer(layer_->GetName().data())) {
    same->AddToLayer(node);
    SetLayerReference();
    return;
  }
  manager->AddLayer(layer_);
  layer_->AddToLayer(node);
}

void RefNode::ApplyOverrideObjectOffsetTM() {
  INode* node = GetNode();
  if (!node) return;
  node->SetObjOffsetPos(objectOffsetPos_);
  node->SetObjOffsetRot(objectOffsetRot_);
  node->SetObjOffsetScale(objectOffsetScale_);
}

void RefNode::ApplyOverrideSkinPose() {
  INode* node = GetNode();
  ISkinPose* pose = node ? GetSkinPose(node) : nullptr;
  if (!pose) return;
  const float* v = skinPoseRot_.values;
  const short order = static_cast<short>(skinPoseRot_.order);
  const RotationValue rotation = order == RotationValue::kQuat ? RotationValue(Quat(v[0], v[1], v[2], v[3]))
                                                               : RotationValue(Point3(v[0], v[1], v[2]), order);
  pose->SetSkinPos(skinPosePos_);
  pose->SetSkinRot(rotation);
  pose->SetSkinScaleFactors(skinPoseScale_.s);
  pose->SetSkinScaleOrient(skinPoseScale_.q);
}

void RefNode::ApplyOverrideWireColor() {
  if (INode* node = GetNode()) node->SetWireColor(wireColor_);
}

void RefNode::ApplyOverrideHidden() {
  if (INode* node = GetNode()) node->Hide((displayFlags_ & kDisplayHidden) != 0);
}

void RefNode::ApplyOverrideFrozen() {
  if (INode* node = GetNode()) node->Freeze((displayFlags_ & kDisplayFrozen) != 0);
}

void RefNode::ApplyOverridePropsDisplay() {
  INode* node = GetNode();
  if (!node) return;
  // While the display follows the layer, the node's own switches would not
  // take: the switch goes off for the re-apply and back as recorded after.
  INodeDisplayControl* control = GetDisplayControl(node);
  const BOOL byLayer = control ? control->GetDisplayByLayer() : FALSE;
  if (byLayer) control->SetDisplayByLayer(FALSE);
  INodeDisplayExtras* extras = GetDisplayExtras(node);
  for (const NodeSwitch& entry : kDisplaySwitches) {
    // The extras switch sits between the node's own switches in bit order.
    if (entry.bit > kDisplayNeverDegradeBit && extras) {
      extras->SetNeverDegrade((displayFlags_ & kDisplayNeverDegradeBit) != 0);
      extras = nullptr;
    }
    (node->*entry.set)((displayFlags_ & entry.bit) != 0);
  }
  if (extras) extras->SetNeverDegrade((displayFlags_ & kDisplayNeverDegradeBit) != 0);
  if (control) {
    if (byLayer) control->SetDisplayByLayer(TRUE);
    control->SetDisplayByLayer((displayFlags_ & kDisplayByLayerBit) != 0);
  }
  const BYTE* value = displayValues_;
  for (const NodeByteValue& entry : kDisplayValues) (node->*entry.set)(*value++);
}

void RefNode::ApplyOverridePropsRender() {
  INode* node = GetNode();
  if (!node) return;
  for (const NodeSwitch& entry : kRenderSwitches) (node->*entry.set)((renderFlags_ & entry.bit) != 0);
  node->SetMotBlurOnOff(0, (renderFlags_ & kRenderMotBlurOnOffBit) != 0);
  INodeGIProperties* gi = GetGIProperties(node);
  if (gi)
    for (int i = 0; i < INodeGIProperties::kNumSwitches; ++i)
      gi->SetGISwitch(i, (renderFlags_ & (kRenderGIFirstBit << i)) != 0);
  node->SetMotBlur(renderInts_[kRenderIntMotBlur]);
  node->SetGBufID(renderInts_[kRenderIntGBufID]);
  if (gi) gi->SetGINbRefineSteps(static_cast<short>(renderInts_[kRenderIntGIRefineSteps]));
  node->SetVisibility(0, renderFloats_[kRenderFloatVisibility]);
  node->SetImageBlurMultiplier(0, renderFloats_[kRenderFloatImageBlurMultiplier]);
  if (gi)
    for (int i = 0; i < INodeGIProperties::kNumValues; ++i)
      gi->SetGIValue(i, renderFloats_[kRenderFloatFirstGIValue + i]);
  if (INodeDisplayControl* control = GetDisplayControl(node))
    for (const DisplayControlSwitch& entry : kRenderDisplayControlSwitches)
      (control->*entry.set)((renderFlags_ & entry.bit) != 0);
}

void RefNode::ApplyOverridePropsUser() {
  if (INode* node = GetNode()) node->SetUserPropBuffer(userProps_);
}

void RefNode::ApplyOverridePropsBone() {
  INode* node = GetNode();
  if (!node) return;
  node->SetBoneNodeOnOff((boneFlags_ & kBoneOn) != 0, 0);
  for (const NodeSwitch& entry : kBoneSwitches) (node->*entry.set)((boneFlags_ & entry.bit) != 0);
  const BYTE* value = boneValues_;
  for (const NodeByteValue& entry : kBoneValues) (node->*entry.set)(*value++);
}

void RefNode::ApplyOverrideTMLocksFlags() {
  INode* node = GetNode();
  if (!node) return;
  for (int kind = INODE_LOCKPOS; kind <= INODE_LOCKSCL; ++kind)
    for (int axis = INODE_LOCK_X; axis <= INODE_LOCK_Z; ++axis)
      node->SetTransformLock(kind, axis, (tmLocks_ & (1u << (3 * kind + axis))) != 0);
}

void RefNode::ApplyOverrideExclList() {
  INode* node = GetNode();
  if (!node) return;
  for (ReferenceTarget* target : RareLists().lights) {
    auto* light = dynamic_cast<LightObject*>(target);
    if (ExclList* list = light ? light->GetExclList() : nullptr) list->AddNode(node);
  }
}

void RefNode::ApplyOverrideExclListMisc() {
  INode* node = GetNode();
  if (!node) return;
  PadExclHolderLists();
  const RefNodeRareLists& excl = RareLists();
  for (int i = 0; i < excl.holders.Count(); ++i)
    if (excl.holders[i]) AddNodeToHolderList(excl.holders[i], excl.holderLists[i], node);
}

void RefNode::ApplyOverrideSelectionSets() {
  INode* node = GetNode();
  if (!node || IsNested()) return;
  // The batch closing puts the stashed nodes into their sets; the record
  // learns the sets afresh before the next batch.
  for (int index : selectionSets_) StashSelectionSetMember(node, index);
  selectionSets_.ZeroCount();
  SetOverrideFlag(OverrideSelectionSets, FALSE, TRUE);
}

void RefNode::ApplyOverrideObjLocDep() {
  INode* node = GetNode();
  if (!objLocDepObject_ || !node || TestOverrideFlag(ModsFullStack)) return;
  Object* oldLevel = dynamic_cast<Object*>(objLocDepObject_);
  Object* newLevel = node->GetObjectRef();
  ReferenceMaker* passOver = this;
  while (oldLevel && newLevel && oldLevel != newLevel) {
    MoveDependents(oldLevel, newLevel, passOver);
    newLevel->NotifyDependents(FOREVER, kAllPartsButDisplay, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    newLevel->NotifyDependents(FOREVER, kAllPartsButDisplay, REFMSG_CHANGE);
    passOver = oldLevel;
    oldLevel = NextDerivedLevel(oldLevel);
    // The new chain ends at its base object, which then takes the
    // dependents of every lower old level.
    if (Object* below = NextDerivedLevel(newLevel)) newLevel = below;
  }
  // The bit stays until the next collect decides again.
  DeleteReference(ObjLocDepRef());
}

void RefNode::ApplyOverrideChildren() {
  if (!GetNode()) return;
  RelinkRecordedChildren();
  // Records whose recorded parent is this record put their parent back now
  // that its children are in place.
  NotifyDependents(FOREVER, 0, REFMSG_KV_CHILDREN_APPLIED, 0, FALSE);
}
