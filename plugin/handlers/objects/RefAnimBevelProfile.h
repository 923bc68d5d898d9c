// RefAnimBevelProfile: the record kind that follows a bevel-profile modifier
// and the references it keeps.
#pragma once

#include "records/RefAnim.h"

class RefAnimBevelProfile : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30025);
};

ClassDesc2* GetRefAnimBevelProfileDesc();
