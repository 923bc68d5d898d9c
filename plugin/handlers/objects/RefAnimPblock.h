// RefAnimPblock: the record kind that follows a parameter block of the older
// kind and the values edited in it.
#pragma once

#include "records/RefAnim.h"

class RefAnimPblock : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30003);
};

ClassDesc2* GetRefAnimPblockDesc();
