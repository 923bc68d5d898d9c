// RefAnimBoolean: the record kind that follows a Boolean compound object and
// its operands.
#pragma once

#include "records/RefAnim.h"

class RefAnimBoolean : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3002D);
};

ClassDesc2* GetRefAnimBooleanDesc();
