// RefAnimPointMod: the record kind that follows a modifier that keeps per-point
// local data.
#pragma once

#include "records/RefAnim.h"

class RefAnimPointMod : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x10012);
};

ClassDesc2* GetRefAnimPointModDesc();
