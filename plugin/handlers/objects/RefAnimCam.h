// RefAnimCam: the record kind that follows a camera object and its switches.
#pragma once

#include "records/RefAnim.h"

class RefAnimCam : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xB002C);
};

ClassDesc2* GetRefAnimCamDesc();
