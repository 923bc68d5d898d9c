// ConstraintControl: the constraint controllers that follow a list of target
// nodes (references 0 and up, one per target), one class for four kinds:
// path (0x2011, 0) and position (0x2019, 0) constraints are position
// controllers, orientation (0x2020, 0) and look-at (0x2021, 0) constraints
// rotation controllers. Each answers IConstraintTargets under its own
// Interface_ID.
//
// Values: a position constraint sits at the mean of its targets' world
// positions (a path constraint at its first target's, the path's pivot); the
// rotation constraints take their first target's world rotation. Without
// targets the value is the neutral one. A target's change reaches the
// constrained node. Scene files save the target count in chunk 0x0100
// (at most kMaxTargets); the targets are references.
#pragma once

#include "Control.h"
#include "IConstraintTargets.h"

#include <vector>

constexpr Class_ID PATH_CONSTRAINT_CLASS_ID{0x2011, 0};
constexpr Class_ID POSITION_CONSTRAINT_CLASS_ID{0x2019, 0};
constexpr Class_ID ORIENTATION_CONSTRAINT_CLASS_ID{0x2020, 0};
constexpr Class_ID LOOKAT_CONSTRAINT_CLASS_ID{0x2021, 0};

struct ConstraintKind;

class ConstraintControl : public Control, public IConstraintTargets {
public:
  static constexpr int kMaxTargets = 4096;

  explicit ConstraintControl(const ConstraintKind& kind);

  Class_ID ClassID() override;
  SClass_ID SuperClassID() override;
  void GetClassName(MSTR& s, bool localized = true) override;
  // This as IConstraintTargets under the kind's Interface_ID.
  BaseInterface* GetInterface(Interface_ID id) override;
  using Control::GetInterface;
  Interface_ID GetID() override;

  int GetNumTargets() override { return static_cast<int>(targets_.size()); }
  INode* GetNode(int index) override;
  BOOL AppendTarget(INode* target) override;
  BOOL DeleteTarget(int index) override;

  // Another constraint of the kind: its targets.
  void Copy(Control* from) override;
  // val is a Point3* (position kinds) or a Quat* (rotation kinds).
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // The targets decide the value: setting one is not taken.
  void SetValue(TimeValue, void*, int = 1, GetSetMethod = CTRL_ABSOLUTE) override {}

  int NumRefs() override { return GetNumTargets(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  // Sets the number of target slots and tells the dependents.
  void StoreCount(int count);

  const ConstraintKind* kind_;
  std::vector<ReferenceTarget*> targets_;
};
