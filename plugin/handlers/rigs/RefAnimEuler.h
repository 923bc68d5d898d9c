// RefAnimEuler: the record kind that follows the axis order of an Euler
// rotation controller.
#pragma once

#include "records/RefAnim.h"

class RefAnimEuler : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30026);
};

ClassDesc2* GetRefAnimEulerDesc();
