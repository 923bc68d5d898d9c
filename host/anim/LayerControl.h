// LayerControl: the float animation-layer controller (Class_ID (0x48535460,
// 1)): a weighted blend of layers, each a float controller with a name, a
// weight (0..1), a mute and a lock switch. Its value is the "Weight"
// controller's value times the sum of the unmuted layers' weighted values.
// Reference and sub-animatable 0 is the "Weight" controller; layer i is
// reference and sub-animatable 1 + i (layer 0 is the base layer, which
// cannot be deleted), so a controller with one layer has two references and
// one with more has three or more.
//
// It cannot be copied into another (CanCopyAnim FALSE). Messages: a layer
// added or deleted, REFMSG_CHANGE and REFMSG_SUBANIM_STRUCTURE_CHANGED; a
// mute switch or weight, REFMSG_CHANGE; a name or lock switch,
// REFMSG_SUBANIM_STRUCTURE_CHANGED only. Every edit is undoable. Scene files
// keep the layer count and the active layer in chunk 0x0100 (at most
// kMaxLayers), each layer's name in a 0x0110 chunk and its switches and
// weight in a 0x0120 chunk; a file whose names do not match its count is
// refused.
#pragma once

#include "Control.h"
#include "ILayerControl.h"

#include <vector>

constexpr Class_ID LAYER_CONTROL_CLASS_ID{0x48535460, 0x00000001};

class LayerControl : public Control, public ILayerControl {
public:
  static constexpr int kMaxLayers = 1024;

  // withDefaults: a weight of 1 and a base layer "Base Layer" holding a new
  // linear float.
  explicit LayerControl(bool withDefaults = true);

  Class_ID ClassID() override { return LAYER_CONTROL_CLASS_ID; }
  SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL CanCopyAnim() override { return FALSE; }
  BaseInterface* GetInterface(Interface_ID id) override;
  using Control::GetInterface;

  int GetLayerCount() override { return static_cast<int>(layers_.size()); }
  int AddLayer(const MCHAR* name) override;
  BOOL DeleteLayer(int index) override;
  Control* GetLayerController(int index) override;
  int GetActiveLayer() override { return active_; }
  void SetActiveLayer(int index) override;
  void SetLayerName(int index, const MCHAR* name) override;
  MSTR GetLayerName(int index) override;
  void SetLayerMute(int index, BOOL on) override;
  void SetLayerLocked(int index, BOOL on) override;
  BOOL GetLayerMute(int index) override;
  float GetLayerWeight(int index) override;
  void SetLayerWeight(int index, float weight) override;
  int FindLayer(const MCHAR* name) override;
  BOOL SetLayerController(int index, Control* c) override;
  BOOL GetLayerLocked(int index) override;

  BOOL IsLeaf() override { return FALSE; }
  void Copy(Control*) override {}
  // val is a float*; relative adds the incoming value.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // Sets the active layer's controller, unless that layer is locked.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumSubs() override { return NumRefs(); }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < NumRefs() ? subNum : -1; }

  int NumRefs() override { return 1 + GetLayerCount(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // What a layer keeps beside its controller.
  struct Layer {
    MSTR name;
    BOOL mute = FALSE;
    BOOL locked = FALSE;
    float weight = 1.0f;
  };
  // What an undo puts back: the layers' data and the active layer; the
  // controllers are references, put back by the reference system.
  struct State {
    std::vector<Layer> layers;
    int active = 0;
  };

private:
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(layers_.size()); }
  // Records the state before a change of the layers' data, makes the
  // change, then tells the dependents (structure and/or value).
  void Change(const State& next, bool structure, bool value);
  // Stores a state (resizing the controller slots) and tells.
  void Store(const State& state, bool structure, bool value);

  ReferenceTarget* weight_ = nullptr;
  std::vector<ReferenceTarget*> ctrls_;
  std::vector<Layer> layers_;
  int active_ = 0;
};
