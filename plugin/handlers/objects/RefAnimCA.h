// RefAnimCA: the record kind that follows a custom attribute, also one added or
// removed locally.
#pragma once

#include "records/RefAnim.h"

class RefAnimCA : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30007);
};

ClassDesc2* GetRefAnimCADesc();
