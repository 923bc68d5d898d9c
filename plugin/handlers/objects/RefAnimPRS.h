// RefAnimPRS: the record kind that follows a node's position/rotation/scale
// transform controller.
#pragma once

#include "records/RefAnim.h"

class RefAnimPRS : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30027);
};

ClassDesc2* GetRefAnimPRSDesc();
