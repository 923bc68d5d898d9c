// RefAnimMtl: the record kind that follows a material inside a referenced
// material tree.
#pragma once

#include "records/RefAnim.h"

class RefAnimMtl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001A);
};

ClassDesc2* GetRefAnimMtlDesc();
