// RefAnimCATCtrl: the record kind of the transform controller of each bone
// and hub node of a referenced character rig. It keeps the controller's
// matrix, learns at each collect whether the user moved the bone (changed,
// saved with the scene), and after a reload writes the kept matrix onto the
// fresh controller. Binding and re-applying it first give the rig's own
// record (RefAnimCAT) the chance to re-apply, through RebindCATParent.
// Scene files: the base chunks inside 0x29, then 0x2A (the matrix as 52
// bytes, then changed as an int32).
#pragma once

#include "core/Matrix3.h"
#include "records/RefAnim.h"

class RefAnimCATCtrl : public RefAnim {
public:
  static constexpr Class_ID kClassID = RefAnimClassID(0xB0033);
  static constexpr USHORT kMatrixChunk = 0x2A;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // The controller is a weak reference.
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  // Any change or structure message of the controller while idle marks the
  // record Modified (undoable); the matrix itself is compared at Collect.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // A copy reads the matrix anew at its Override: neither the matrix nor
  // changed is carried.
  ReferenceTarget* Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  // With a node whose controller answers the rig's control interface: a
  // changed record writes its matrix back, another one reads it; then the
  // record binds to that controller.
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  BOOL IsExactKind() override { return TRUE; }

  const Matrix3& GetMatrix() const { return matrix_; }
  BOOL IsChanged() const { return changed_; }

  // The matrix of ctrl's matrix interface; the identity without it.
  static Matrix3 ReadMatrix(Animatable* ctrl);
  static void WriteMatrix(Animatable* ctrl, const Matrix3& m);

private:
  // The rig's record re-applies early on the rig's parent node, found by
  // name among the live rig records of the same reference.
  void RebindCATParent();

  Matrix3 matrix_ = Matrix3(0);
  BOOL changed_ = FALSE;
};

ClassDesc2* GetRefAnimCATCtrlDesc();
