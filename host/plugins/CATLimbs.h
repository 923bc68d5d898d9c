// The limbs of the rig stand-in (CATRig.h) and what the user makes on them.
// - CATHubControl: a hub node's transform controller, a bone controller
//   with a parameter block: parameter 11 its limbs, parameter 9 the
//   controllers that lead to further hubs (each one's block 0 parameter 2).
// - CATLimbControl: a limb, a reference target (no node of its own) whose
//   block holds its name, side and footprint flag, and reads its hub
//   (parameter 1, found among its dependents: no loop of references); it
//   answers the limb interface (make and read its IK target and up node)
//   and the control interface (10: its name). References 0 and 1 are its IK
//   target and up node: each change of either, its undo and its redo send
//   REFMSG_CHANGE from the limb.
// - CATIKTargetControl: the transform controller of an IK target or up node
//   (also named by its object's block 0 parameter 0), holding a
//   CATLayerTransControl (one "L" entry per layer of the rig at the
//   making) as reference 0 and sub-animatable 1 "LayerTrans"; its control
//   interface answers 9, the rig's parent node. The IK target of a limb with
//   footprints also holds a CATFootprintSet as reference 2 and
//   sub-animatable 0 "Footprints": one CATFootprintLayer per layer of the rig
//   at the making, each listing the limb's footprint nodes in block 0
//   parameter 12. The footprints are plain nodes made with the IK target.
// Every controller here refuses replacement and can be copied; parameters
// are the rig's own business (read-only to parameter records).
#pragma once

#include "CATRig.h"
#include "LayerSlots.h"

constexpr Class_ID CAT_HUB_CONTROL_CLASS_ID{0x48535481, 0x00000002};
constexpr Class_ID CAT_LIMB_CLASS_ID{0x48535481, 0x00000003};
constexpr Class_ID CAT_IK_TARGET_OBJECT_CLASS_ID{0x67A52F20, 0x2EAC1B81};
constexpr Class_ID CAT_IK_TARGET_CONTROL_CLASS_ID{0x71AF1A7D, 0x71C05DE1};
constexpr Class_ID CAT_LAYER_TRANS_CLASS_ID{0x18D026A1, 0x347D1CF3};
constexpr Class_ID CAT_FOOTPRINT_SET_CLASS_ID{0x48535481, 0x00000004};
constexpr Class_ID CAT_FOOTPRINT_LAYER_CLASS_ID{0x48535481, 0x00000005};
constexpr Interface_ID CAT_LIMB_INTERFACE{0x230756C7, 0x64D04246};

enum CATLimbFunction : FunctionID {
  kCATCreateIKTarget = 0,
  kCATCreateUpNode = 3,
  kCATGetIKTarget = 9,
  kCATGetUpNode = 10,
  kCATHasFootprints = 11,
  kCATIsArm = 12,
};

class CATHubControl : public ParamBlockOwner<CATBoneControl> {
public:
  enum ParamIDs : ParamID { kBranches = 9, kLimbs = 11 };
  CATHubControl(CATParentControl* rig = nullptr, BOOL loading = TRUE);
  Class_ID ClassID() override { return CAT_HUB_CONTROL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  // Changes of its limbs stop here, as the rig's messages do.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

class CATLimbControl;

class CATLimbInterface : public FPMixinInterface {
public:
  explicit CATLimbInterface(CATLimbControl& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATLimbControl& owner_;
};

class CATLimbNameInterface : public FPMixinInterface {
public:
  explicit CATLimbNameInterface(CATLimbControl& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATLimbControl& owner_;
};

// The two node slots of a limb, below its parameter block.
class CATLimbNodes : public ReferenceTarget {
public:
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < 2 ? nodes_[i] : nullptr; }
  // A changed slot is told to the limb's dependents.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }

private:
  RefTargetHandle nodes_[2] = {nullptr, nullptr};
};

class CATLimbControl : public ParamBlockOwner<CATLimbNodes> {
public:
  enum ParamIDs : ParamID { kHub = 1, kName = 4, kArm = 5, kFootprints = 6 };
  enum NodeSlot { kIKTargetSlot = 0, kUpNodeSlot = 1 };
  explicit CATLimbControl(BOOL loading = TRUE);
  Class_ID ClassID() override { return CAT_LIMB_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  // Copied with its hub, never on its own.
  BOOL CanCopyAnim() override { return FALSE; }
  ReferenceTarget* Clone(RemapDir& remap) override;

  CATHubControl* GetHub();
  INode* GetSlotNode(NodeSlot slot);
  // Makes the IK target (or up node) when there is none: a node created,
  // then named after the limb, then set in its slot. Answers it. The IK
  // target of a limb with footprints comes with two footprint nodes,
  // named after the limb, made before it is named.
  INode* MakeSlotNode(NodeSlot slot);

private:
  CATLimbInterface limb_;
  CATLimbNameInterface name_;
};

class CATIKTargetControl : public MatrixControl {
public:
  explicit CATIKTargetControl(CATParentControl* rig = nullptr);
  Class_ID ClassID() override { return CAT_IK_TARGET_CONTROL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL IsReplaceable() override { return FALSE; }
  BaseInterface* GetInterface(Interface_ID id) override;
  using MatrixControl::GetInterface;
  // Reference 0 the layered controller, 1 the rig's parent controller, 2
  // the footprints (none for a limb without).
  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 2; }
  Animatable* SubAnim(int i) override { return i == 0 ? footprints_ : i == 1 ? layers_ : nullptr; }
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 2 : subNum == 1 ? 0 : -1; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  ReferenceTarget* Clone(RemapDir& remap) override;

  CATParentControl* GetRig() { return dynamic_cast<CATParentControl*>(rig_); }

private:
  class ParentNodeInterface : public FPMixinInterface {
  public:
    explicit ParentNodeInterface(CATIKTargetControl& owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override;

  protected:
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  private:
    CATIKTargetControl& owner_;
  };
  RefTargetHandle layers_ = nullptr;
  RefTargetHandle rig_ = nullptr;
  RefTargetHandle footprints_ = nullptr;
  ParentNodeInterface control_{*this};
};

// One layer's footprints: block 0 parameter 12 the footprint nodes.
class CATFootprintLayer : public ParamBlockOwner<ReferenceTarget> {
public:
  enum ParamIDs : ParamID { kFootprints = 12 };
  explicit CATFootprintLayer(BOOL loading = TRUE);
  Class_ID ClassID() override { return CAT_FOOTPRINT_LAYER_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL CanCopyAnim() override { return FALSE; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// The footprints of an IK target: one CATFootprintLayer per layer.
class CATFootprintSet : public LayerSlots<ReferenceTarget> {
public:
  // layers entries, each listing footprints.
  explicit CATFootprintSet(int layers = 0, const Tab<INode*>& footprints = Tab<INode*>());
  Class_ID ClassID() override { return CAT_FOOTPRINT_SET_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL CanCopyAnim() override { return FALSE; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// The layered transform of an IK target: one matrix controller per layer.
class CATLayerTransControl : public LayerSlots<MatrixControl> {
public:
  explicit CATLayerTransControl(int layers = 0);
  Class_ID ClassID() override { return CAT_LAYER_TRANS_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL IsReplaceable() override { return FALSE; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// The object of an IK target or up node: block 0 parameter 0 names its
// node's controller.
class CATIKTargetObject : public ParamBlockOwner<HelperObject> {
public:
  enum ParamIDs : ParamID { kController = 0 };
  explicit CATIKTargetObject(BOOL loading = TRUE);
  Class_ID ClassID() override { return CAT_IK_TARGET_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"IKTarget"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// A new limb of hub (a hub node's controller) named name, appended to the
// hub's limbs; its hub parameter reads that hub.
CATLimbControl* CreateCATLimb(CATHubControl* hub, const MCHAR* name, bool arm, bool footprints);
