// Stand-in of another plug-in's character rig, data-driven and reached only
// through its published interfaces, as the plug-in reaches it:
// - CATParentControl: the transform controller of the rig's parent node. It
//   holds the rig-wide settings and answers the parent interface (settings,
//   rig nodes, the optional rig node) and the layer-root interface (track
//   display). Its rig is every controller that references it: bone and hub
//   controllers (CATBoneControl) and the rig node's (CATRigNodeControl),
//   found through its dependents, never by a walk of the scene.
// - CATBoneControl: a bone's or hub's transform controller, a local matrix
//   like MatrixControl's, answering the control interface (its rig's parent
//   node, its name) and the matrix interface (read and write the matrix).
// - CATBoneObject and CATHubObject: the objects of bone and hub nodes; their
//   block 0 parameter 0 names the node's controller.
// Every controller here refuses replacement and can be copied. Setting
// edits are undoable and tell what changed as the rig does: units and
// length axis a REFMSG_CHANGE from the parent controller, track display
// 0x102 from the rig node, colouring mode and rig mode 0x210 from every rig
// node. Messages of what these controllers reference stop at them.
#pragma once

#include "CATLayers.h"
#include "CATMotion.h"
#include "anim/MatrixControl.h"
#include "objects/GeomObject.h"
#include "objects/HelperObject.h"
#include "objects/ParamBlockOwner.h"
#include "script/FPInterface.h"

#include <string>

class INode;

constexpr Class_ID CAT_PARENT_CONTROL_CLASS_ID{0x022D5030, 0x4344191C};
constexpr Class_ID CAT_BONE_CONTROL_CLASS_ID{0x48535481, 0x00000001};
constexpr Class_ID CAT_RIG_NODE_CONTROL_CLASS_ID{0x1CBB1D2F, 0x30EA5264};
constexpr Class_ID CAT_BONE_OBJECT_CLASS_ID{0x73DC4833, 0x65C93CAA};
constexpr Class_ID CAT_HUB_OBJECT_CLASS_ID{0x2E6A0C09, 0x43D5C9C0};

constexpr Interface_ID CAT_PARENT_INTERFACE{0x686D5371, 0x0AA835EC};
constexpr Interface_ID CAT_LAYER_ROOT_INTERFACE{0x53B56707, 0x26D31718};
constexpr Interface_ID CAT_CONTROL_INTERFACE{0x00D83DC1, 0x4C851B6C};
constexpr Interface_ID CAT_MATRIX_INTERFACE{0x1D956991, 0x7A721746};

// Function numbers of the parent interface.
enum CATParentFunction : FunctionID {
  kCATAddRigNode = 5,
  kCATGetMode = 6,
  kCATSetMode = 7,
  kCATGetUnits = 10,
  kCATSetUnits = 11,
  kCATGetColourMode = 12,
  kCATSetColourMode = 13,
  kCATGetLengthAxis = 14,
  kCATSetLengthAxis = 15,
  kCATGetRootHub = 17,
  kCATGetRigNodes = 21,
  kCATGetRigNode = 23,
};
// Function numbers of the layer-root interface.
enum CATLayerRootFunction : FunctionID {
  kCATGetTrackDisplay = 26,
  kCATSetTrackDisplay = 27,
};
// Function numbers of the control and matrix interfaces.
enum CATControlFunction : FunctionID {
  kCATGetParentNode = 9,
  kCATGetName = 10,
};
enum CATMatrixFunction : FunctionID {
  kCATGetMatrix = 8,
  kCATSetMatrix = 9,
};

class CATParentControl;

// The rig-wide settings of a parent controller.
struct CATSettings {
  int mode = 0;
  float units = 1.0f;
  int colourMode = 0;
  int trackDisplay = 0;
  std::wstring lengthAxis = L"X";
};

class CATParentInterface : public FPMixinInterface {
public:
  explicit CATParentInterface(CATParentControl& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATParentControl& owner_;
};

class CATLayerRootInterface : public FPMixinInterface {
public:
  explicit CATLayerRootInterface(CATParentControl& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATParentControl& owner_;
};

class CATParentControl : public MatrixControl {
public:
  CATParentControl();

  Class_ID ClassID() override { return CAT_PARENT_CONTROL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL IsReplaceable() override { return FALSE; }
  BaseInterface* GetInterface(Interface_ID id) override;
  using MatrixControl::GetInterface;

  const CATSettings& Settings() const { return settings_; }
  // The layer stack (CATLayers.h). SetLayers stores next (undoable while
  // the hold records) and sends 0x102; PutLayers the same without undo.
  const CATLayerStack& Layers() const { return layers_; }
  void SetLayers(const CATLayerStack& next);
  void PutLayers(const CATLayerStack& next);
  // Appends a layer (a CATMotion layer with a new motion tree in a free
  // motion slot) or removes one (its slot emptied); undoable while the
  // hold records.
  void AppendLayer(const std::wstring& name, const std::wstring& method);
  void RemoveLayer(int index);
  // The motion tree in slot, or null.
  CATMotionRoot* GetMotion(int slot);
  // After the matrix controller's references come the motion slots.
  int NumRefs() override { return MatrixControl::NumRefs() + static_cast<int>(motions_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Sub-animatable 2 is the layer list; 0 and 1 are empty.
  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override { return i == 2 ? &layerList_ : nullptr; }
  MSTR SubAnimName(int i, bool localized = true) override;
  // Stores next (undoable while the hold records) and tells what changed.
  void SetSettings(const CATSettings& next);
  // Stores next and tells what changed; no undo record.
  void PutSettings(const CATSettings& next);

  // The node whose transform controller this is, or null.
  INode* GetParentNode();
  // The parent node first, then the node of every rig controller that
  // references this one, in the order they came to reference it.
  Tab<INode*> GetRigNodes();
  // The controller of the rig's first hub node (CATLimbs.h), or null.
  ReferenceTarget* GetRootHub();
  // The first rig node under a CATRigNodeControl, or null.
  INode* GetRigNode();
  // Makes the rig node (named after the parent node with "RigNode") when
  // there is none, linked under the parent node; answers it.
  INode* AddRigNode();

  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  CATSettings settings_;
  CATLayerStack layers_;
  // Motion trees of the layers, by slot; a slot stays (empty) when its layer
  // goes, so that undo finds it again.
  std::vector<RefTargetHandle> motions_;
  CATLayerList layerList_{*this};
  CATParentInterface parentInterface_;
  CATLayerRootInterface layerRootInterface_;
};

// A controller of a rig: reference 0 is the rig's parent controller.
class CATRigMemberControl : public MatrixControl {
public:
  explicit CATRigMemberControl(CATParentControl* rig = nullptr, const Matrix3& local = Matrix3());
  BOOL IsReplaceable() override { return FALSE; }
  CATParentControl* GetRig() { return dynamic_cast<CATParentControl*>(rig_); }
  // The scene node whose transform controller this is, or null.
  INode* GetOwnNode();

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? rig_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) rig_ = rtarg;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }

protected:
  // The copy names the rig's copy when the rig is cloned in the same
  // operation, else the same rig.
  CATParentControl* RigForCopy(RemapDir& remap);

private:
  RefTargetHandle rig_ = nullptr;
};

class CATControlInterface : public FPMixinInterface {
public:
  explicit CATControlInterface(CATRigMemberControl& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATRigMemberControl& owner_;
};

class CATMatrixInterface : public FPMixinInterface {
public:
  explicit CATMatrixInterface(CATRigMemberControl& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATRigMemberControl& owner_;
};

class CATBoneControl : public CATRigMemberControl {
public:
  explicit CATBoneControl(CATParentControl* rig = nullptr, const Matrix3& local = Matrix3());
  Class_ID ClassID() override { return CAT_BONE_CONTROL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using MatrixControl::GetInterface;
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  CATControlInterface control_;
  CATMatrixInterface matrix_;
};

class CATRigNodeControl : public CATRigMemberControl {
public:
  using CATRigMemberControl::CATRigMemberControl;
  Class_ID ClassID() override { return CAT_RIG_NODE_CONTROL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// The object of a bone or hub node (its Class_ID tells which); block 0
// parameter 0 ("controller") names the node's transform controller.
class CATBoneObject : public ParamBlockOwner<GeomObject> {
public:
  enum ParamIDs : ParamID { kController = 0 };
  CATBoneObject(bool hub, BOOL loading);
  Class_ID ClassID() override { return hub_ ? CAT_HUB_OBJECT_CLASS_ID : CAT_BONE_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = hub_ ? L"Hub" : L"Bone"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  bool hub_;
};

// A new bone (or hub) node of rig: its object, a CATBoneControl naming the
// rig, the object's parameter naming that controller, named name, linked
// under parent (the rig's parent node when null).
INode* CreateCATBone(CATParentControl* rig, const MCHAR* name, bool hub, INode* parent);
// A new rig: a node named name holding a hub object under a
// CATParentControl.
INode* CreateCATRig(const MCHAR* name);
