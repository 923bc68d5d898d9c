// MatrixControl: a transform controller that holds the node's local
// transform as one matrix (no keys, no sub-controllers), so a node's world
// transform is that matrix times its parent's world transform. Only what asks
// for one gets it (new nodes get a PRSControl); scene files save its matrix
// in chunk 0x0100.
#pragma once

#include "Control.h"

constexpr Class_ID MATRIX_CONTROL_CLASS_ID{0x48535401, 0x00000001};

class MatrixControl : public Control {
public:
  explicit MatrixControl(const Matrix3& local = Matrix3());

  Class_ID ClassID() override { return MATRIX_CONTROL_CLASS_ID; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  // The local transform held.
  const Matrix3& GetLocalTM() const { return local_; }

  void Copy(Control* from) override;
  // val is a Matrix3*. Relative: *val becomes local × *val; absolute: local.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // val is a Matrix3*. Absolute: the local transform becomes *val; relative:
  // *val is applied after it (local × *val). Undoable while the hold is on;
  // dependents get REFMSG_CHANGE with PART_TM.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  friend class MatrixControlRestore;
  // Stores a new local transform and tells the dependents.
  void Store(const Matrix3& local);

  Matrix3 local_;
};
