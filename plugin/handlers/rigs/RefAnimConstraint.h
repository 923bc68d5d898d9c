// RefAnimConstraint: the record kind that follows the target count of a path,
// position, orientation or look-at constraint. A target added or deleted
// locally marks it Modified; the base re-apply then keeps the local
// constraint in place of the reloaded one.
#pragma once

#include "records/RefAnim.h"

class RefAnimConstraint : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  // Binding reference 0 captures the target count, unless the record is
  // already Modified (its count then stays the file's).
  void SetReference(int i, RefTargetHandle rtarg) override;
  // A structure change (0x102) of the tracked constraint while idle, with a
  // target count other than the captured one, marks it Modified, undoably.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  MSTR& GetTypeName(MSTR& text) override;

  // The target count of a constraint controller; 0 for anything else.
  static int TargetCountOf(ReferenceTarget* anim);

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001F);

private:
  int targetCount_ = 0;
};

ClassDesc2* GetRefAnimConstraintDesc();
