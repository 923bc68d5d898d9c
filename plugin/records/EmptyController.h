// EmptyController: the transform controller that stands in for a merged
// node's controller while the node is kept as a placeholder. It holds one
// fixed matrix, the node's local transform, that never changes after
// construction or load; scene files keep it bit for bit in chunk 0.
#pragma once

#include "anim/Control.h"
#include "plugins/ClassDesc.h"

constexpr Class_ID EMPTY_CONTROLLER_CLASS_ID{0x8663DFA5, 0x3F273889};

// Chunk of the fixed matrix: 12 little-endian floats (rows 0 to 3), then the
// matrix's 32-bit flags word.
constexpr USHORT EMPTY_CONTROLLER_MATRIX_CHUNK = 0;
constexpr ULONG EMPTY_CONTROLLER_MATRIX_BYTES = 52;

class EmptyController : public Control {
public:
  // Holds the identity (what the class descriptor makes).
  EmptyController() = default;
  // Holds a copy of tm, flags word included.
  explicit EmptyController(const Matrix3& tm) : tm_(tm) {}

  Class_ID ClassID() override { return EMPTY_CONTROLLER_CLASS_ID; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  const Matrix3& GetMatrix() const { return tm_; }

  // val is a Matrix3*. Relative: *val (the parent's transform) becomes the
  // fixed matrix times *val; otherwise the fixed matrix. valid is untouched,
  // since the value never changes.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // Ignored: the matrix is fixed.
  void SetValue(TimeValue /*t*/, void* /*val*/, int /*commit*/ = 1, GetSetMethod /*method*/ = CTRL_ABSOLUTE) override {}
  void Copy(Control* /*from*/) override {}
  void CommitValue(TimeValue /*t*/) override {}
  void RestoreValue(TimeValue /*t*/) override {}

  BOOL IsLeaf() override { return TRUE; }
  int IsKeyable() override { return 0; }
  BOOL IsReplaceable() override { return TRUE; }
  // The local transform stays the fixed matrix when the node is re-parented.
  BOOL ChangeParents(TimeValue /*t*/, const Matrix3& /*oldParent*/, const Matrix3& /*newParent*/,
                     const Matrix3& /*tm*/) override {
    return TRUE;
  }
  BOOL InheritsParentTransform() override { return TRUE; }

  // A placeholder must never get records of its own.
  BOOL CanCopyAnim() override { return FALSE; }

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  // A new EmptyController with the same matrix (null when it cannot be
  // allocated).
  ReferenceTarget* Clone(RemapDir& remap) override;

  IOResult Save(ISave* isave) override;
  // Reads the next chunk, whatever its id. A chunk shorter than the matrix
  // answers the read error and keeps the bytes that were read.
  IOResult Load(ILoad* iload) override;

private:
  Matrix3 tm_;
};

class EmptyControllerClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL loading = FALSE) override;
  const MCHAR* ClassName() override;
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"EmptyController"; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return EMPTY_CONTROLLER_CLASS_ID; }
  const MCHAR* Category() override;
  HINSTANCE HInstance() override;
};

// The one descriptor of the class.
ClassDesc2* GetEmptyControllerDesc();
