// The animation layers of the rig stand-in (CATRig.h). A rig's layers are
// data of its parent controller (kept in its scene-file chunks, changed as
// one undoable edit of the whole stack); CATLayerList and CATRigLayer are
// the views the rig hands out: the layer list is the parent controller's
// sub-animatable 2, each layer one of its sub-animatables. Every layer
// edit, its undo and its redo send 0x102 from the parent controller. A
// CATMotion layer's motion data is a tree of its own (CATMotion.h).
#pragma once

#include "core/Point3.h"
#include "refs/ReferenceTarget.h"
#include "script/FPInterface.h"

#include <memory>
#include <string>
#include <vector>

class CATMotionRoot;
class CATParentControl;

constexpr Class_ID CAT_LAYER_LIST_CLASS_ID{0x7A3B1F20, 0x00000001};
constexpr Class_ID CAT_LAYER_CLASS_ID{0x7A3B1F20, 0x00000002};
constexpr Interface_ID CAT_MOTION_INTERFACE{0x28741055, 0x00E820F7};

// Layer-root functions of the layer list and parent controller.
enum CATLayerStackFunction : FunctionID {
  kCATAppendLayer = 0,
  kCATRemoveLayer = 2,
  kCATGetActiveLayer = 22,
  kCATSetActiveLayer = 23,
  kCATGetSoloLayer = 24,
  kCATSetSoloLayer = 25,
  kCATGetLayer = 40,
  kCATGetLayerCount = 41,
};
// Control functions of a layer.
enum CATLayerFunction : FunctionID {
  kCATGetLayerName = 1,
  kCATSetLayerName = 2,
  kCATGetLayerColour = 3,
  kCATSetLayerColour = 4,
  kCATGetLayerMethod = 5,
  kCATGetLayerEnabled = 6,
  kCATSetLayerEnabled = 7,
  kCATGetTransformNodeOn = 8,
  kCATSetTransformNodeOn = 9,
  kCATGetRemoveDisp = 10,
  kCATSetRemoveDisp = 11,
};
// Motion functions of a CATMotion layer.
enum CATMotionFunction : FunctionID {
  kCATLoadPreset = 1,
  kCATAddSubLayer = 3,
  kCATGetStepMasks = 11,
  kCATSetStepMasks = 12,
  kCATGetMotion = 40,
  kCATGetBranch = 41,
};

// One layer's values.
struct CATLayerData {
  std::wstring name;
  // "Absolute", "Relative Local", "Relative World" or "CATMotion".
  std::wstring method = L"Absolute";
  int enabled = 1;
  Color colour{0.0f, 0.0f, 0.0f};
  int transformNodeOn = 0;
  int removeDisp = 0;
  // CATMotion layers: the parent controller's motion slot holding the
  // layer's motion tree (CATMotion.h; -1 for none) and the step masks.
  int motion = -1;
  int stepMasks = 0;
  bool operator==(const CATLayerData&) const = default;
};

// A rig's layer stack: the layers in order and two indices into it.
struct CATLayerStack {
  std::vector<CATLayerData> layers;
  int activeLayer = 0;
  int soloLayer = 0;
  bool operator==(const CATLayerStack&) const = default;
};

// The method name the layer-root's append takes ("RelativeLocal") as the
// layer shows it ("Relative Local"); empty for an unknown name.
std::wstring CATLayerMethodFromName(const std::wstring& name);

class CATRigLayer;

class CATLayerControlInterface : public FPMixinInterface {
public:
  explicit CATLayerControlInterface(CATRigLayer& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATRigLayer& owner_;
};

class CATMotionInterface : public FPMixinInterface {
public:
  explicit CATMotionInterface(CATRigLayer& owner) : owner_(owner) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  CATRigLayer& owner_;
};

// Layer index of rig; answers the control interface, and the motion
// interface while its method is CATMotion.
class CATRigLayer : public ReferenceTarget {
public:
  CATRigLayer(CATParentControl& rig, int index);
  Class_ID ClassID() override { return CAT_LAYER_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  // A view of its rig's data: copied only with the rig.
  BOOL CanCopyAnim() override { return FALSE; }
  // A CATMotion layer's sub-animatable 4 is its motion tree; 0 to 3 are
  // empty.
  int NumSubs() override { return Motion() ? 5 : 0; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;

  const CATLayerData& Data();
  // The motion tree of a CATMotion layer, or null.
  CATMotionRoot* Motion();
  // Changes this layer's values through the rig (undoable, told).
  void Edit(const CATLayerData& next);

private:
  CATParentControl& rig_;
  int index_;
  CATLayerControlInterface control_;
  CATMotionInterface motion_;
};

// The layer list: one sub-animatable per layer; answers the layer-root
// interface of its rig.
class CATLayerList : public ReferenceTarget {
public:
  explicit CATLayerList(CATParentControl& rig) : rig_(rig) {}
  Class_ID ClassID() override { return CAT_LAYER_LIST_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;
  int NumSubs() override;
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  BOOL CanCopyAnim() override { return FALSE; }

  // Layer i's view, made on first use.
  CATRigLayer* Layer(int i);

private:
  CATParentControl& rig_;
  std::vector<std::unique_ptr<CATRigLayer>> views_;
};
