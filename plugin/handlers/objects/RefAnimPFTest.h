// RefAnimPFTest: the record kind that follows a test of a particle-system
// action list.
#pragma once

#include "records/RefAnim.h"

class RefAnimPFTest : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x230037);
};

ClassDesc2* GetRefAnimPFTestDesc();
