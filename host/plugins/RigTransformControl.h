// Stand-in of the transform controller of another plug-in's character rigs:
// a node of a rig keeps its local transform like the host's MatrixControl,
// but the controller cannot be replaced (IsReplaceable answers FALSE, so
// code that swaps transform controllers must swap the node instead), and the
// rig's nodes go with the rig's root node: deleting the root deletes every
// node whose controller names it, inside the same deletion.
#pragma once

#include "anim/MatrixControl.h"

class INode;

constexpr Class_ID RIG_TRANSFORM_CONTROL_CLASS_ID{0x48535480, 0x00000001};

class RigTransformControl : public MatrixControl {
public:
  // root: the rig's root node (null for the root's own controller).
  explicit RigTransformControl(INode* root = nullptr, const Matrix3& local = Matrix3());
  ~RigTransformControl() override;

  Class_ID ClassID() override { return RIG_TRANSFORM_CONTROL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL IsReplaceable() override { return FALSE; }

  INode* GetRigRoot();
  // Rig controllers in memory, the scene's or kept for undo: while there are
  // none, a deleted node has no rig to take along.
  static int LiveCount() { return live_; }

  // Reference 0: the rig's root node.
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? root_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) root_ = rtarg;
  }
  // What happens to the root is no change of this controller's value.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  // The copy names the root's copy when the root is cloned in the same
  // operation, else the same root.
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  static inline int live_ = 0;
  RefTargetHandle root_ = nullptr;
};
