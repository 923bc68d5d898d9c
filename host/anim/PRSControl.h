// PRSControl: the transform controller built of three sub-controllers, a
// position (reference and sub-animatable 0, "Position"), a rotation (1,
// "Rotation") and a scale controller (2, "Scale"). The local transform is
// scale × rotation × translation; with CTRL_RELATIVE it is composed with the
// incoming parent transform (local × parent). Setting a transform takes it
// apart and sets each sub-controller at t, so the animate mode keys each of
// them. New nodes get one as their transform controller.
#pragma once

#include "Control.h"

constexpr Class_ID PRS_CONTROL_CLASS_ID{0x2005, 0};

class PRSControl : public Control {
public:
  static constexpr int POS_REF = 0;
  static constexpr int ROT_REF = 1;
  static constexpr int SCL_REF = 2;

  // withDefaults: new linear position, rotation and scale controllers; a
  // controller read from a file gets its sub-controllers from the file.
  explicit PRSControl(bool withDefaults = true);

  Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  BOOL IsLeaf() override { return FALSE; }
  BOOL IsReplaceable() override { return TRUE; }
  BOOL CanCopyAnim() override { return TRUE; }

  Control* GetPositionController() override { return Sub(POS_REF); }
  Control* GetRotationController() override { return Sub(ROT_REF); }
  Control* GetScaleController() override { return Sub(SCL_REF); }
  // Each takes only a controller of its superclass (position, rotation,
  // scale); undoable; dependents get REFMSG_CONTROLREF_CHANGE,
  // REFMSG_SUBANIM_STRUCTURE_CHANGED and REFMSG_CHANGE (part id 0).
  BOOL SetPositionController(Control* c) override { return SetSub(POS_REF, c); }
  BOOL SetRotationController(Control* c) override { return SetSub(ROT_REF, c); }
  BOOL SetScaleController(Control* c) override { return SetSub(SCL_REF, c); }

  // A PRS hands each of its sub-controllers to the matching one here (their
  // Copy); another transform controller its value at the scene's time.
  void Copy(Control* from) override;
  // val is a Matrix3*.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // val is a Matrix3*: absolute, the new local transform; relative, applied
  // after the local one (local × *val).
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override { return Sub(i); }
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum : -1; }
  BOOL CanAssignController(int subAnim) override { return subAnim >= 0 && subAnim < 3; }
  BOOL AssignController(Animatable* control, int subAnim) override;

  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < 3 ? subs_[i] : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  Control* Sub(int i);
  BOOL SetSub(int i, Control* c);

  ReferenceTarget* subs_[3] = {nullptr, nullptr, nullptr};
};
