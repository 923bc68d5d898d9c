// LookAtControl: the transform controller (Class_ID (0x2006, 0)) of a node
// that looks at a target node, as targeted cameras and lights do. Reference
// 0 is the target node, reference 1 the position controller (sub-animatable
// 0, "Position"). The node sits at its position (composed with the parent's
// transform) and turns its -Z axis towards the target node, world Z up;
// without a target it keeps the parent's orientation. Setting a transform
// sets only the position: the orientation always follows the target.
//
// A change of the target node reaches the looking node, so it turns as the
// target moves. Deleting the target node drops reference 0.
#pragma once

#include "Control.h"

class INode;

constexpr Class_ID LOOKAT_CONTROL_CLASS_ID{0x2006, 0};

class LookAtControl : public Control {
public:
  static constexpr int TARGET_REF = 0;
  static constexpr int POS_REF = 1;

  // withDefaults: a new linear position controller; a controller read from
  // a file gets its references from the file.
  explicit LookAtControl(bool withDefaults = true);

  Class_ID ClassID() override { return LOOKAT_CONTROL_CLASS_ID; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  INode* GetTarget();
  // Undoable; the looking node turns to the new target.
  void SetTarget(INode* target);

  BOOL IsLeaf() override { return FALSE; }
  Control* GetPositionController() override;
  BOOL SetPositionController(Control* c) override;
  // Another look-at controller's target and position; any other transform
  // controller's position at the scene's time.
  void Copy(Control* from) override;
  // val is a Matrix3*.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // val is a Matrix3*; only its translation is taken (relative: applied
  // after the local transform).
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? POS_REF : -1; }

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  ReferenceTarget* target_ = nullptr;
  ReferenceTarget* position_ = nullptr;
};
