// EulerControl: the rotation controller (Class_ID (0x2012, 0)) built of three
// float controllers, the angles in radians about X, Y and Z (references and
// sub-animatables 0-2, "X Rotation", "Y Rotation", "Z Rotation"), applied in
// the order its IEulerControl holds. Scene files save the order in chunk
// 0x0100; the angles' controllers are references.
#pragma once

#include "Control.h"
#include "IEulerControl.h"

constexpr Class_ID EULER_CONTROL_CLASS_ID{0x2012, 0};

class EulerControl : public Control, public IEulerControl {
public:
  // withDefaults: three new linear float controllers at 0.
  explicit EulerControl(bool withDefaults = true);

  Class_ID ClassID() override { return EULER_CONTROL_CLASS_ID; }
  SClass_ID SuperClassID() override { return CTRL_ROTATION_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  // This as IEulerControl for EULER_CONTROL_INTERFACE.
  void* GetInterface(ULONG id) override;
  using Control::GetInterface;

  int GetOrder() override { return order_; }
  void SetOrder(int order) override;

  BOOL IsLeaf() override { return FALSE; }
  // Another Euler controller's order and angles; nothing from other kinds.
  void Copy(Control* from) override;
  // val is a Quat*; relative composes with the incoming rotation.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // Only the angles the controllers hold are edited, one by one; setting a
  // whole rotation is not taken.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum : -1; }

  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < 3 ? angles_[i] : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  // Stores the order and tells the dependents.
  void StoreOrder(int order);

  ReferenceTarget* angles_[3] = {nullptr, nullptr, nullptr};
  int order_ = EULERTYPE_XYZ;
};
