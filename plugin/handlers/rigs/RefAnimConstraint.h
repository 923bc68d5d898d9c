// RefAnimConstraint: the record kind that follows the target count of a path,
// position, orientation or look-at constraint.
#pragma once

#include "records/RefAnim.h"

class RefAnimConstraint : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001F);
};

ClassDesc2* GetRefAnimConstraintDesc();
