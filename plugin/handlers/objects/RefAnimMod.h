// RefAnimMod: the record kind that follows a modifier and keeps a locally
// edited one across a reload.
#pragma once

#include "records/RefAnim.h"

class RefAnimMod : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30014);
};

ClassDesc2* GetRefAnimModDesc();
