// RefAnimStdLight: the record kind that follows a light object and its
// switches.
#pragma once

#include "records/RefAnim.h"

class RefAnimStdLight : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xB0011);
};

ClassDesc2* GetRefAnimStdLightDesc();
