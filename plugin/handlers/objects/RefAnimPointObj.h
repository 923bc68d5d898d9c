// RefAnimPointObj: the record kind that follows an editable geometry object
// whose points are edited in place, and the base of the point-level modifier
// kind. Any change that is not ignorable marks it Modified, except a
// topology change of a NURBS object, whose topology follows its surfaces.
#pragma once

#include "records/RefAnim.h"

class RefAnimPointObj : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // Reference 0 also tells whether the object is a NURBS object.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  BOOL IsExactKind() override { return TRUE; }

  BOOL IsNurbs() const { return isNurbs_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x90010);

private:
  BOOL isNurbs_ = FALSE;
};

ClassDesc2* GetRefAnimPointObjDesc();
