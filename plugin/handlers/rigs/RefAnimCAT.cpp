#include "handlers/rigs/RefAnimCAT.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/rigs/CATCalls.h"
#include "anim/Control.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "records/EmptyController.h"
#include "records/FlagBits.h"
#include "records/RefAnimOwner.h"
#include "scene/INode.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimCATClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCATClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CAT, L"RefAnimCAT", REFANIM_SUPER_CLASS_ID, RefAnimCAT::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCAT()); }
};

// Function numbers of the parent and layer-root interfaces.
constexpr FunctionID kAddRigNode = 5;
constexpr FunctionID kGetCATMode = 6;
constexpr FunctionID kSetCATMode = 7;
constexpr FunctionID kGetCATUnits = 10;
constexpr FunctionID kSetCATUnits = 11;
constexpr FunctionID kGetColoringMode = 12;
constexpr FunctionID kSetColoringMode = 13;
constexpr FunctionID kGetLengthAxis = 14;
constexpr FunctionID kSetLengthAxis = 15;
constexpr FunctionID kGetOptionalNode = 23;
constexpr FunctionID kGetTrackDisplay = 26;
constexpr FunctionID kSetTrackDisplay = 27;

INode* AsNode(Animatable* anim) {
  return anim && anim->SuperClassID() == BASENODE_CLASS_ID ? dynamic_cast<INode*>(anim) : nullptr;
}

// The byte a function answers as an int (its low byte), or 0.
BYTE ReadByte(Animatable* ctrl, Interface_ID id, FunctionID fid) {
  FPValue v;
  CallCAT(ctrl, id, fid, v);
  return static_cast<BYTE>(ResultInt(v) & 0xFF);
}

} // namespace

MSTR& RefAnimCAT::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CAT); }

// ---------------------------------------------------------------------------
// References.

// 0 the controller, 1 the rig node, then layers' path nodes, then limbs.
int RefAnimCAT::NumRefs() { return 2 + static_cast<int>(layers_.size() + limbs_.size()); }

RefTargetHandle RefAnimCAT::GetReference(int i) {
  if (i == 0) return RefAnim::GetReference(0);
  if (i == 1) return rigNode_;
  const auto layer = static_cast<std::size_t>(i - 2);
  if (i >= 2 && layer < layers_.size()) return layers_[layer]->pathNode;
  const std::size_t limb = layer - layers_.size();
  if (i >= 2 && limb < limbs_.size()) return limbs_[limb]->limb;
  return nullptr;
}

void RefAnimCAT::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) {
    RefAnim::SetReference(0, rtarg);
    return;
  }
  if (i == 1) {
    rigNode_ = dynamic_cast<INode*>(rtarg);
    return;
  }
  if (i < 2) return;
  const auto layer = static_cast<std::size_t>(i - 2);
  if (layer < layers_.size()) {
    layers_[layer]->pathNode = dynamic_cast<INode*>(rtarg);
    return;
  }
  const std::size_t limb = layer - layers_.size();
  if (limb < limbs_.size()) limbs_[limb]->limb = rtarg;
}

BOOL RefAnimCAT::CanTransferReference(int i) {
  if (i == 0) return RefAnim::CanTransferReference(0);
  if (i == 1) return FALSE;
  const auto layer = static_cast<std::size_t>(i - 2);
  if (i >= 2 && layer >= layers_.size() && layer - layers_.size() < limbs_.size()) return FALSE;
  return TRUE;
}

BOOL RefAnimCAT::IsRealDependency(ReferenceTarget* target) {
  return target && target->SuperClassID() == BASENODE_CLASS_ID && target != rigNode_;
}

// ---------------------------------------------------------------------------
// Readers and checks.

void RefAnimCAT::ReadRigColoringMode(Animatable* ctrl) {
  rigColoringMode_ = ReadByte(ctrl, CAT_PARENT_INTERFACE_ID, kGetColoringMode);
}

void RefAnimCAT::ReadCATMode(Animatable* ctrl) { catMode_ = ReadByte(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATMode); }

void RefAnimCAT::ReadCATUnits(Animatable* ctrl) {
  FPValue v;
  catUnits_ = CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATUnits, v) ? ResultFloat(v) : 1.0f;
}

void RefAnimCAT::ReadTrackDisplay(Animatable* ctrl) {
  trackDisplay_ = ReadByte(ctrl, CAT_LAYER_ROOT_INTERFACE_ID, kGetTrackDisplay);
}

void RefAnimCAT::ReadLengthAxis(Animatable* ctrl) {
  FPValue v;
  CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetLengthAxis, v);
  lengthAxis_ = (ResultIsString(v) && ResultString(v) != WStr(L"X")) ? 1 : 0;
}

void RefAnimCAT::SetParamBits(USHORT bits, BOOL on) { SetFlagBits16(this, &overriddenParams_, bits, on, TRUE); }

void RefAnimCAT::MarkParam(USHORT bit) {
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  SetParamBits(bit, TRUE);
}

void RefAnimCAT::CheckByte(Animatable* ctrl, BYTE& value, USHORT bit, void (RefAnimCAT::*read)(Animatable*)) {
  if (overriddenParams_ & bit) {
    (this->*read)(ctrl);
    return;
  }
  const BYTE before = value;
  (this->*read)(ctrl);
  if (value != before) MarkParam(bit);
}

void RefAnimCAT::CheckRigColoringMode(Animatable* ctrl) {
  CheckByte(ctrl, rigColoringMode_, ColoringModeBit, &RefAnimCAT::ReadRigColoringMode);
}

void RefAnimCAT::CheckCATMode(Animatable* ctrl) { CheckByte(ctrl, catMode_, CATModeBit, &RefAnimCAT::ReadCATMode); }

void RefAnimCAT::CheckTrackDisplay(Animatable* ctrl) {
  CheckByte(ctrl, trackDisplay_, TrackDisplayBit, &RefAnimCAT::ReadTrackDisplay);
}

void RefAnimCAT::CheckLengthAxis(Animatable* ctrl) {
  CheckByte(ctrl, lengthAxis_, LengthAxisBit, &RefAnimCAT::ReadLengthAxis);
}

void RefAnimCAT::CheckCATUnits(Animatable* ctrl) {
  if (overriddenParams_ & CATUnitsBit) {
    ReadCATUnits(ctrl);
    return;
  }
  const float before = catUnits_;
  ReadCATUnits(ctrl);
  // Written so that a NaN on either side counts as a change.
  if (!(catUnits_ == before)) MarkParam(CATUnitsBit);
}

// ---------------------------------------------------------------------------
// Capture.

void RefAnimCAT::FindRigNode(Animatable* ctrl) {
  FPValue v;
  if (!CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATRigNodes, v)) return;
  INode* found = nullptr;
  const Tab<INode*> nodes = ResultNodeTab(v);
  for (int i = 0; i < nodes.Count() && !found; ++i) {
    Control* tm = nodes[i] ? nodes[i]->GetTMController() : nullptr;
    if (tm && tm->ClassID() == kCATRigNodeControlClassID) found = nodes[i];
  }
  ReplaceReference(1, found);
}

void RefAnimCAT::CountRigNodes(Animatable* ctrl) {
  FPValue v;
  if (!CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATRigNodes, v)) {
    rigNodeCount_ = 0;
    boneCount_ = 0;
    return;
  }
  const Tab<INode*> nodes = ResultNodeTab(v);
  rigNodeCount_ = nodes.Count();
  boneCount_ = CountBones(nodes);
}

void RefAnimCAT::Capture(ReferenceTarget* ctrl) {
  ReadLayerCount(ctrl);
  CollectLayers(ctrl);
  ReadRigColoringMode(ctrl);
  ReadCATMode(ctrl);
  ReadCATUnits(ctrl);
  ReadTrackDisplay(ctrl);
  ReadLengthAxis(ctrl);
  CollectLimbs(ctrl);
  FPValue v;
  if (CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetOptionalNode, v)) hasOptionalNode_ = ResultNode(v) ? 1 : 0;
  FindRigNode(ctrl);
  CountRigNodes(ctrl);
  RegisterWithHelper();
}

void RefAnimCAT::ReadLayerCount(Animatable* ctrl) {
  Animatable* list = ctrl && ctrl->NumSubs() > 2 ? ctrl->SubAnim(2) : nullptr;
  layerCount_ = list ? list->NumSubs() : 0;
}

void RefAnimCAT::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (ReferenceTarget* ctrl = GetAnim()) Capture(ctrl);
}

void RefAnimCAT::CollectRigNode(Animatable* ctrl) {
  FPValue v;
  if (!CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetOptionalNode, v)) return;
  INode* node = ResultNode(v);
  if (node && !hasOptionalNode_) {
    hasOptionalNode_ = 1;
    MarkParam(RigNodeBit);
    HelperNotifyAnim(node, nullptr);
  } else if (!node && hasOptionalNode_) {
    hasOptionalNode_ = 0;
    SetParamBits(RigNodeBit, FALSE);
  }
}

void RefAnimCAT::Collect(Animatable* root) {
  RefAnim::Collect(root);
  const bool unloading = GetOperationState() == Unloading;
  if (ReferenceTarget* ctrl = GetAnim()) {
    if (overriddenParams_ & LayersBit) CollectLayers(ctrl);
    else CheckLayers(ctrl);
    CheckRigColoringMode(ctrl);
    CheckCATMode(ctrl);
    CheckTrackDisplay(ctrl);
    AddLayerTransformNodes(ctrl);
    CollectRigNode(ctrl);
    if (unloading) PlaceFootprintsForUnload(ctrl);
  }
  // Motion layers bring sub-animatables the owner's tree does not know yet.
  if (hasMotionLayer_ || motionLayerAdded_)
    if (auto* owner = dynamic_cast<RefAnimOwner*>(GetOwner())) owner->MarkDirty();
  if (unloading) overriddenThisLoad_ = FALSE;
}

// ---------------------------------------------------------------------------
// Change monitor.

RefResult RefAnimCAT::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  try {
    ReferenceTarget* ctrl = GetAnim();
    if (GetOperationState() != Idle || !ctrl || !hTarget) return REF_STOP;
    const bool restoring = IsHoldRestoring() != FALSE;
    if (rigNode_ && hTarget == rigNode_) {
      if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        if (restoring) ReadTrackDisplay(ctrl);
        else CheckTrackDisplay(ctrl);
      } else if (message == REFMSG_NODE_WIRECOLOR_CHANGED) {
        if (restoring) {
          ReadRigColoringMode(ctrl);
          ReadCATMode(ctrl);
        } else {
          CheckRigColoringMode(ctrl);
          CheckCATMode(ctrl);
        }
      }
    } else if (hTarget == ctrl && message == REFMSG_CHANGE) {
      if (restoring) {
        ReadCATUnits(ctrl);
        ReadLengthAxis(ctrl);
      } else {
        CheckCATUnits(ctrl);
        CheckLengthAxis(ctrl);
      }
    } else if (hTarget == ctrl && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      if (restoring) {
        if (!(overriddenParams_ & LayersBit)) CollectLayers(ctrl);
        ReadLayerCount(ctrl);
      } else {
        CheckLayers(ctrl);
        ScanCATMotionLayers(ctrl);
      }
    } else if (message == REFMSG_CHANGE) {
      if (CATLimb* limb = FindLimb(hTarget)) {
        if (restoring) ReadLimbNodes(*limb);
        else CheckLimbNodes(*limb);
      }
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

// ---------------------------------------------------------------------------
// Re-apply.

void RefAnimCAT::Reapply(Animatable* ctrl) {
  FPValue v;
  const bool hasParent = GetCATInterface(ctrl, CAT_PARENT_INTERFACE_ID) != nullptr;
  if ((overriddenParams_ & RigNodeBit) && hasParent) {
    CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetOptionalNode, v);
    if (!ResultNode(v)) CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kAddRigNode);
  }
  if (CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetOptionalNode, v)) hasOptionalNode_ = ResultNode(v) ? 1 : 0;
  ReApplyLimbs(ctrl);
  if (overriddenParams_ & LayersBit) ReApplyLayers(ctrl);
  else CollectLayers(ctrl);
  ReadLayerCount(ctrl);
  // A setter whose interface is missing is skipped, and so is its reader.
  if (overriddenParams_ & ColoringModeBit)
    CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kSetColoringMode, {FPValue(TYPE_INDEX, int(rigColoringMode_))});
  else if (hasParent) ReadRigColoringMode(ctrl);
  if (overriddenParams_ & CATModeBit)
    CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kSetCATMode, {FPValue(TYPE_INDEX, int(catMode_))});
  else if (hasParent) ReadCATMode(ctrl);
  if (overriddenParams_ & CATUnitsBit)
    CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kSetCATUnits, {FPValue(TYPE_FLOAT, catUnits_)});
  else if (hasParent) ReadCATUnits(ctrl);
  if (overriddenParams_ & TrackDisplayBit)
    CallCAT(ctrl, CAT_LAYER_ROOT_INTERFACE_ID, kSetTrackDisplay, {FPValue(TYPE_INT, int(trackDisplay_))});
  else if (GetCATInterface(ctrl, CAT_LAYER_ROOT_INTERFACE_ID)) ReadTrackDisplay(ctrl);
  if (overriddenParams_ & LengthAxisBit)
    CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kSetLengthAxis, {FPValue(TYPE_TSTR, lengthAxis_ ? L"Z" : L"X")});
  else if (hasParent) ReadLengthAxis(ctrl);
  FindRigNode(ctrl);
}

void RefAnimCAT::Override(Animatable* root) {
  if (overriddenThisLoad_) return;
  INode* node = AsNode(root);
  Control* ctrl = node ? node->GetTMController() : nullptr;
  if (!ctrl || ctrl->ClassID() != kCATParentClassID) return;
  if (TestFlag(Modified)) {
    Reapply(ctrl);
    RefAnim::SetAnim(ctrl);
    // The counts follow the fresh rig: kept from before, a rig whose source
    // gained a bone would make the guard refuse every later node event.
    CountRigNodes(ctrl);
  } else {
    SetAnim(ctrl);
  }
  if (theHold.Holding()) {
    theHold.Accept(L"CATRef");
    theHold.Begin();
  }
  RegisterWithHelper();
  overriddenThisLoad_ = TRUE;
}

void RefAnimCAT::PlaceFootprintsForUnload(Animatable* ctrl) {
  if (!GetCATInterface(ctrl, CAT_PARENT_INTERFACE_ID)) return;
  Tab<INode*> footprints;
  CollectFootprintNodes(ctrl, footprints);
  for (int i = 0; i < footprints.Count(); ++i) footprints[i]->SetTMController(new EmptyController(Matrix3(1)));
}

ClassDesc2* GetRefAnimCATDesc() {
  static RefAnimCATClassDesc desc;
  return &desc;
}
