// RefAnimDerivObj: the record kind that follows a modifier stack held by
// another object.
#pragma once

#include "records/RefAnim.h"

class RefAnimDerivObj : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xB002F);
};

ClassDesc2* GetRefAnimDerivObjDesc();
