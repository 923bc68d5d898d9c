// RefAnimEuler: the record kind that follows the axis order of an Euler
// rotation controller. A local order change marks it Modified; the base
// re-apply then keeps the local controller in place of the reloaded one.
#pragma once

#include "records/RefAnim.h"

class RefAnimEuler : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  // Binding reference 0 captures the axis order (also when Modified).
  void SetReference(int i, RefTargetHandle rtarg) override;
  // A structure change (0x102) while idle with an axis order, in its low 8
  // bits, other than the captured one marks it Modified, undoably.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // A reset keeps the record and clears its bits.
  BOOL IsExactKind() override { return TRUE; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30026);

private:
  // The axis order, low 8 bits; 0 without the Euler interface.
  static BYTE AxisOrderOf(ReferenceTarget* anim);

  BYTE axisOrder_ = 0;
};

ClassDesc2* GetRefAnimEulerDesc();
