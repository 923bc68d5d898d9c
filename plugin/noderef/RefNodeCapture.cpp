// How a RefNode reads its node: the baseline capture when it gets a node, the
// single captures the live learning re-reads, and the collect that compares
// what no message reports before an unload, a save or a duplicate (and its
// undoing after the save).
#include "noderef/RefNode.h"

#include "anim/RotationValue.h"
#include "helper/KelvaronsHelper.h"
#include "mtl/MtlBase.h"
#include "noderef/RefNodeError.h"
#include "noderef/RefNodeProperties.h"
#include "objects/Object.h"
#include "records/CollectingOwner.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "records/FlagBits.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/OperationState.h"
#include "util/ReferenceTransfer.h"
#include "util/SceneQueries.h"
#include "util/StepLabels.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace {

// Tolerance of the rotation comparisons of the object offset.
constexpr float kRotationTolerance = 1e-6f;
// The class of a look-at target object, and the particle-system interface.
constexpr Class_ID kTargetObjectClassID{0x1020, 0};
constexpr ULONG kParticleInterfaceID = 0x10D0;
// The animatable work flag that marks lights while the exclusion lists are
// compared.
constexpr DWORD kExclMark = 0x400000;

// The skin-pose rotation as XYZ Euler angles: code 0 holds them already.
Point3 EulerAnglesOf(const SkinPoseRotation& rot) {
  if (rot.order == 0) return Point3(rot.values[0], rot.values[1], rot.values[2]);
  const RotationValue value =
      rot.order == RotationValue::kQuat
          ? RotationValue(Quat(rot.values[0], rot.values[1], rot.values[2], rot.values[3]))
          : RotationValue(Point3(rot.values[0], rot.values[1], rot.values[2]), rot.order);
  return value.ToEulerAngles(RotationValue::kXYZ);
}

DWORD FlagIf(bool on, DWORD bit) { return on ? bit : 0; }

// The bits of a whole switch table read from one holder (the node or one of
// its interfaces). The table is expanded at compile time, so each getter is
// called directly (inlined where it can be) instead of through its member
// pointer in a loop: a capture reads some twenty switches for every record
// a load or a reload makes.
template <const auto& kTable, class Holder, std::size_t... I>
DWORD SwitchBits(Holder* holder, std::index_sequence<I...>) {
  return (DWORD{0} | ... | FlagIf((holder->*kTable[I].get)() != 0, kTable[I].bit));
}

template <const auto& kTable, class Holder>
DWORD SwitchBits(Holder* holder) {
  return SwitchBits<kTable>(holder, std::make_index_sequence<std::size(kTable)>());
}

// The global-illumination switches as their bits, expanded as the tables
// are: every merged node's capture reads all ten.
template <std::size_t... I>
DWORD GISwitchBits(INodeGIProperties* gi, std::index_sequence<I...>) {
  return (DWORD{0} | ... | FlagIf(gi->GetGISwitch(static_cast<int>(I)) != 0, kRenderGIFirstBit << I));
}

// The nine transform locks as bits 3 * kind + axis, expanded likewise.
template <std::size_t... I>
USHORT TMLockBits(INode* node, std::index_sequence<I...>) {
  return static_cast<USHORT>(
      (0u | ... | (node->GetTransformLock(static_cast<int>(I / 3), static_cast<int>(I % 3)) ? 1u << I : 0u)));
}

} // namespace

// ---------------------------------------------------------------------------
// Baseline capture.

void RefNode::CaptureProperties() {
  // The node is asked for once: each single capture is handed it.
  INode* node = GetNode();
  if (!node) return;
  if (!TestOverrideFlag(OverrideMaterial)) material_ = node->GetMtl();
  if (!TestOverrideFlag(OverrideObjectOffsetTM)) CaptureObjectOffset(node);
  if (!TestOverrideFlag(OverrideWireColor)) CaptureWireColor(node);
  if (!TestOverrideFlag(OverrideHidden)) CaptureHidden(node);
  if (!TestOverrideFlag(OverrideFrozen)) CaptureFrozen(node);
  INodeDisplayControl* control = GetDisplayControl(node);
  if (!TestOverrideFlag(OverridePropsDisplay)) CapturePropsDisplay(node, control);
  if (!TestOverrideFlag(OverridePropsRender)) CapturePropsRender(node, control);
  if (!TestOverrideFlag(OverrideSkinPose)) CaptureSkinPose(node);
  if (!TestOverrideFlag(OverridePropsUser)) CapturePropsUser(node);
  if (!TestOverrideFlag(OverrideTMLocksFlags)) CaptureTMLocks(node);
}

// ---------------------------------------------------------------------------
// Single captures.

void RefNode::CaptureObjectOffset(INode* node) {
  if (!node) return;
  objectOffsetPos_ = node->GetObjOffsetPos();
  objectOffsetRot_ = node->GetObjOffsetRot();
  objectOffsetScale_ = node->GetObjOffsetScale();
}

void RefNode::CaptureSkinPose(INode* node) {
  ISkinPose* pose = node ? GetSkinPose(node) : nullptr;
  if (!pose) return;
  skinPosePos_ = pose->SkinPos();
  const RotationValue rot = pose->SkinRot();
  for (int i = 0; i < 4; ++i) skinPoseRot_.values[i] = rot[i];
  skinPoseRot_.order = static_cast<USHORT>(rot.Flag());
  skinPoseScale_ = pose->SkinScale();
}

void RefNode::CapturePropsDisplay(INode* node) {
  if (node) CapturePropsDisplay(node, GetDisplayControl(node));
}

void RefNode::CapturePropsDisplay(INode* node, INodeDisplayControl* control) {
  if (!node) return;
  DWORD flags = displayFlags_ & (kDisplayHidden | kDisplayFrozen);
  flags |= SwitchBits<kDisplaySwitches>(node);
  if (INodeDisplayExtras* extras = GetDisplayExtras(node))
    flags |= FlagIf(extras->GetNeverDegrade() != 0, kDisplayNeverDegradeBit);
  else
    flags |= displayFlags_ & kDisplayNeverDegradeBit;
  displayFlags_ = static_cast<USHORT>(flags | (displayFlags_ & kDisplayByLayerBit));
  CaptureDisplayInterfaceBit(control);
  for (int i = 0; i < 2; ++i) displayValues_[i] = static_cast<BYTE>((node->*kDisplayValues[i].get)());
}

void RefNode::CaptureDisplayInterfaceBit(INodeDisplayControl* control) {
  if (!control) return;
  displayFlags_ = static_cast<USHORT>((displayFlags_ & ~kDisplayByLayerBit) |
                                      FlagIf(control->GetDisplayByLayer() != 0, kDisplayByLayerBit));
}

void RefNode::CapturePropsRender(INode* node) {
  if (node) CapturePropsRender(node, GetDisplayControl(node));
}

void RefNode::CapturePropsRender(INode* node, INodeDisplayControl* control) {
  if (!node) return;
  DWORD flags = 0;
  flags |= SwitchBits<kRenderSwitches>(node);
  flags |= FlagIf(node->GetMotBlurOnOff(0) != 0, kRenderMotBlurOnOffBit);
  renderInts_[kRenderIntMotBlur] = node->MotBlur();
  renderInts_[kRenderIntGBufID] = node->GetGBufID();
  renderFloats_[kRenderFloatVisibility] = node->GetVisibility(0);
  renderFloats_[kRenderFloatImageBlurMultiplier] = node->GetImageBlurMultiplier(0);
  if (INodeGIProperties* gi = GetGIProperties(node)) {
    flags |= GISwitchBits(gi, std::make_index_sequence<INodeGIProperties::kNumSwitches>());
    renderInts_[kRenderIntGIRefineSteps] = gi->GetGINbRefineSteps();
    for (int i = 0; i < INodeGIProperties::kNumValues; ++i)
      renderFloats_[kRenderFloatFirstGIValue + i] = gi->GetGIValue(i);
  } else {
    flags |= renderFlags_ & kRenderGIBits;
  }
  renderInts_[3] = renderInts_[4] = 0;
  renderFloats_[7] = renderFloats_[8] = 0.0f;
  renderFlags_ = flags | (renderFlags_ & kRenderDisplayControlBits);
  CaptureRenderInterfaceBits(control);
}

void RefNode::CaptureRenderInterfaceBits(INodeDisplayControl* control) {
  if (!control) return;
  renderFlags_ = (renderFlags_ & ~kRenderDisplayControlBits) | SwitchBits<kRenderDisplayControlSwitches>(control);
}

void RefNode::CapturePropsUser(INode* node) {
  if (node) node->GetUserPropBuffer(userProps_);
}

void RefNode::CaptureTMLocks(INode* node) {
  if (!node) return;
  tmLocks_ = TMLockBits(node, std::make_index_sequence<3 * (INODE_LOCKSCL + 1)>());
}

void RefNode::CaptureWireColor(INode* node) {
  if (node) wireColor_ = node->GetWireColor();
}

void RefNode::CaptureHidden(INode* node) {
  if (node)
    displayFlags_ = static_cast<USHORT>((displayFlags_ & ~kDisplayHidden) | (node->IsHidden() ? kDisplayHidden : 0));
}

void RefNode::CaptureFrozen(INode* node) {
  if (node)
    displayFlags_ = static_cast<USHORT>((displayFlags_ & ~kDisplayFrozen) | (node->IsFrozen() ? kDisplayFrozen : 0));
}

void RefNode::CapturePropsBone(INode* node) {
  if (!node) return;
  DWORD flags = FlagIf(node->GetBoneNodeOnOff() != 0, kBoneOn);
  flags |= SwitchBits<kBoneSwitches>(node);
  boneFlags_ = static_cast<BYTE>(flags);
  for (int i = 0; i < 2; ++i) boneValues_[i] = static_cast<BYTE>((node->*kBoneValues[i].get)());
}

void RefNode::CaptureGroupFlags(INode* node) {
  if (!node) return;
  groupFlags_ = static_cast<BYTE>(FlagIf(node->IsGroupHead(), kGroupHead) | FlagIf(node->IsGroupMember(), kGroupMember) |
                                  FlagIf(node->IsOpenGroupHead(), kGroupHeadOpen) |
                                  FlagIf(node->IsOpenGroupMember(), kGroupMemberOpen));
}

void RefNode::CaptureCategory(INode* node, Object* base) {
  if (!base) base = node ? GetBaseObject(node) : nullptr;
  if (!base) return;
  category_ = static_cast<int>(base->SuperClassID());
  if (node->GetBoneNodeOnOff()) category_ = kCategoryBone;
  if (base->ClassID() == kTargetObjectClassID) {
    // A look-at target counts as what looks at it.
    INode* looker = FindLookAtNode(node);
    Object* lookerBase = looker ? GetBaseObject(looker) : nullptr;
    const SClass_ID sc = lookerBase ? lookerBase->SuperClassID() : 0;
    if (sc == LIGHT_CLASS_ID || sc == CAMERA_CLASS_ID) category_ = static_cast<int>(sc);
  }
  if (base->GetInterface(kParticleInterfaceID)) category_ = kCategoryParticles;
}

// ---------------------------------------------------------------------------
// Collect.

void RefNode::Remember() { Collect(); }

void RefNode::Collect() {
  // The exclusion scan's findings are for the collect right after it. A
  // record that learns nothing now (unloaded, or without its node) must not
  // carry them into a later collect: the lights and holders may have left
  // the lists, or the scene, by then.
  struct DropFindings {
    RefNode* record;
    ~DropFindings() {
      if (!record->rareLists_) return;
      RefNodeRareLists& excl = *record->rareLists_;
      excl.foundLights.SetCount(0);
      excl.foundHolders.SetCount(0);
      excl.foundHolderLists.SetCount(0);
    }
  } dropFindings{this};
  try {
    loadedRemembered_ = loaded_;
    if (!loaded_) return;
    // A persistent reference keeps its content through a save: its messages
    // stay real changes. So does an adopted node, which no load brings back.
    // The state is asked first: the helper's parameter costs far more.
    if (!adopted_ && !(GetOperationState() == PreSave && IsPersistReference())) loaded_ = FALSE;
    INode* node = GetNode();
    if (!node) return;
    // An undo or redo gives the node back a value without telling the record
    // (it learns nothing while the hold restores): an overridden value is
    // taken again from the node, which shows the user's latest state.
    if (TestOverrideFlag(OverrideName)) SetOverriddenName(node->GetName());
    if (TestOverrideFlag(OverrideWireColor)) CaptureWireColor(node);
    if (TestOverrideFlag(OverrideHidden)) CaptureHidden(node);
    if (TestOverrideFlag(OverrideFrozen)) CaptureFrozen(node);
    if (TestOverrideFlag(OverridePropsDisplay)) CapturePropsDisplay(node);
    if (TestOverrideFlag(OverridePropsRender)) CapturePropsRender(node);
    if (TestOverrideFlag(OverrideGrouping)) CaptureGroupFlags(node);
    if (TestOverrideFlag(OverrideMaterial) && node->GetMtl() != material_)
      ReplaceReference(MaterialRef(), node->GetMtl());
    if (TestOverrideFlag(OverrideObjectOffsetTM)) CaptureObjectOffset(node);
    else CollectObjectOffset(node);
    if (TestOverrideFlag(OverrideSkinPose)) CaptureSkinPose(node);
    else CollectSkinPose(node);
    if (TestOverrideFlag(OverridePropsUser)) CapturePropsUser(node);
    else CollectPropsUser(node);
    if (TestOverrideFlag(OverrideTMLocksFlags)) CaptureTMLocks(node);
    else CollectTMLocks(node);
    // Nearly every record has no exclusion lists and no child kept by a
    // cyclic link: the bits are then cleared in place, as the calls that
    // would clear them without hold do, and nothing else is called.
    if (rareLists_) {
      CollectExclLights();
      CollectExclHolders();
    } else {
      ChangeFlagBits<DWORD>(&overrideFlags_, OverrideExclList | OverrideExclListMisc, FALSE);
    }
    if (!cyclicLinks_.children.empty()) CollectCyclicChildren(node);
    if (TestOverrideFlag(ModsModified)) {
      // Switches and names of the file's modifiers, as an undo or redo may
      // have given them back.
      for (const bool worldSpace : {true, false}) {
        if (!worldSpace && TestOverrideFlag(ModsFullStack)) continue;
        for (int i = 0; i < ModList(worldSpace).Count(); ++i) {
          if (!ModList(worldSpace)[i]) continue;
          RecordModToggles(worldSpace, i);
          RecordModRename(worldSpace, i);
        }
      }
      CollectModifiers();
    }
    // The chain's search and the records' collect ask alike whether the node
    // has its node record: the collecting owner answers it once for both.
    KelvaronsHelper* helper = GetOwner();
    CollectingOwner collecting(this, helper ? &helper->GetLocDepAnswers() : nullptr,
                               HasNodeRecord(node) ? node : nullptr);
    CaptureCategory(node, CollectObjLocDep(node));
    RefBase::Collect();
    if (!JudgedAfterCollect::judgedAfter_) UpdateLocalDependents();
  } catch (const MAXException& e) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Error Collecting RefNode"), StepNone, &e);
  } catch (...) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Unknown Error Collecting RefNode"), StepNone, nullptr);
  }
}

void RefNode::CollectObjectOffset(INode* node) {
  const Point3 pos = objectOffsetPos_;
  const Quat rot = objectOffsetRot_;
  const ScaleValue scale = objectOffsetScale_;
  CaptureObjectOffset(node);
  const bool changed = !(objectOffsetPos_ == pos) || !objectOffsetRot_.Equals(rot, kRotationTolerance) ||
                       !(objectOffsetScale_.s == scale.s) ||
                       !objectOffsetScale_.q.Equals(scale.q, kRotationTolerance);
  if (changed) SetOverrideFlag(OverrideObjectOffsetTM, TRUE, TRUE);
}

void RefNode::CollectSkinPose(INode* node) {
  const Point3 pos = skinPosePos_;
  const Point3 angles = EulerAnglesOf(skinPoseRot_);
  const Point3 factors = skinPoseScale_.s;
  CaptureSkinPose(node);
  // The scale orientation is left out on purpose: rigs rewrite it freely.
  const bool changed = !(skinPosePos_ == pos) || !(EulerAnglesOf(skinPoseRot_) == angles) ||
                       !(skinPoseScale_.s == factors);
  if (changed) SetOverrideFlag(OverrideSkinPose, TRUE, TRUE);
}

void RefNode::CollectPropsUser(INode* node) {
  if (!node) return;
  // Read beside the text held, which is then replaced only when it changed:
  // the held text is not copied first, a block each for a long one.
  MSTR now;
  node->GetUserPropBuffer(now);
  if (now == userProps_) return;
  userProps_ = std::move(now);
  SetOverrideFlag(OverridePropsUser, TRUE, TRUE);
}

void RefNode::CollectTMLocks(INode* node) {
  const USHORT before = tmLocks_;
  CaptureTMLocks(node);
  if (tmLocks_ != before) SetOverrideFlag(OverrideTMLocksFlags, TRUE, TRUE);
}

void RefNode::CollectExclLights() {
  Tab<ReferenceTarget*>& lights = rareLists_->lights;
  Tab<ReferenceTarget*>& found = rareLists_->foundLights;
  // An empty entry holds no reference: removing it only renumbers the slots
  // after it.
  for (int i = lights.Count() - 1; i >= 0; --i)
    if (!lights[i]) lights.Delete(i, 1);
  // Found but not recorded yet: recorded, once each.
  for (ReferenceTarget* light : found) light->SetAFlag(kExclMark);
  for (ReferenceTarget* light : lights) light->ClearAFlag(kExclMark);
  for (int i = 0; i < found.Count(); ++i) {
    ReferenceTarget* light = found[i];
    if (!light->TestAFlag(kExclMark)) continue;
    light->ClearAFlag(kExclMark);
    const int slot = ObjLocDepRef();
    lights.Append(nullptr);
    ReplaceReference(slot, light);
  }
  // Recorded but no longer found: dropped.
  for (ReferenceTarget* light : lights) light->SetAFlag(kExclMark);
  for (ReferenceTarget* light : found) light->ClearAFlag(kExclMark);
  for (int i = lights.Count() - 1; i >= 0; --i) {
    ReferenceTarget* light = lights[i];
    if (!light->TestAFlag(kExclMark)) continue;
    light->ClearAFlag(kExclMark);
    DeleteReference(FirstExclLightRef() + i);
    lights.Delete(i, 1);
  }
  found.SetCount(0);
  SetOverrideFlag(OverrideExclList, lights.Count() > 0, FALSE);
}

void RefNode::CollectExclHolders() {
  RefNodeRareLists& excl = *rareLists_;
  PadExclHolderLists();
  while (excl.foundHolderLists.Count() < excl.foundHolders.Count()) excl.foundHolderLists.Append(0);
  for (int i = excl.holders.Count() - 1; i >= 0; --i) {
    if (excl.holders[i]) continue;
    excl.holders.Delete(i, 1);
    excl.holderLists.Delete(i, 1);
  }
  // The holders are always exactly those of the latest scan.
  for (int i = excl.holders.Count() - 1; i >= 0; --i) {
    DeleteReference(FirstExclHolderRef() + i);
    excl.holders.Delete(i, 1);
    excl.holderLists.Delete(i, 1);
  }
  for (int i = 0; i < excl.foundHolders.Count(); ++i) {
    const int slot = FirstExclHolderRef() + excl.holders.Count();
    excl.holders.Append(nullptr);
    excl.holderLists.Append(excl.foundHolderLists[i]);
    ReplaceReference(slot, excl.foundHolders[i]);
  }
  excl.foundHolders.SetCount(0);
  excl.foundHolderLists.SetCount(0);
  SetOverrideFlag(OverrideExclListMisc, excl.holders.Count() > 0, FALSE);
}

// ---------------------------------------------------------------------------
// Placeholders for a duplicate, and the restore after a save.

void RefNode::CollectLocalDependentNode(Tab<INode*>& nodes) {
  // The records' own nodes (locally added particle actions) go along even
  // when no local object depends on this node.
  CallPreOverrideHooks(nodes);
  INode* node = GetNode();
  if (!HasLocalDependents() || !node) return;
  Control* tm = node->GetTMController();
  if (GetOperationState() == Duplicating && !(tm && tm->IsReplaceable())) {
    // The duplicate copies what local objects use: a node whose controller
    // cannot be exchanged stays aside behind a neutral placeholder.
    INode* placeholder = GetCOREInterface()->CreateObjectNode(new EmptyBaseObject);
    placeholder->SetName(node->GetName());
    placeholder->SetTMController(new EmptyController(node->GetNodeTM(0)));
    setAsideNode_ = node;
    TransferNodeReferences(node, placeholder, FALSE);
    node = placeholder;
  }
  if (nodes.Find(node) < 0) nodes.Append(node);
}

void RefNode::RestoreAfterSave() {
  loaded_ = loadedRemembered_;
  INode* node = GetNode();
  if (!node) return;
  if (setAsideNode_) {
    INode* aside = setAsideNode_;
    setAsideNode_ = nullptr;
    TransferNodeReferences(node, aside, FALSE);
    GetCOREInterface()->DeleteNode(node);
  }
  if (loaded_) FixModifierReferences();
  if (loaded_ && TestOverrideFlag(OverrideSelectionSets)) {
    selectionSets_.SetCount(0);
    SetOverrideFlag(OverrideSelectionSets, FALSE, TRUE);
  }
}
