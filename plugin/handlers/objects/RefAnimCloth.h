// RefAnimCloth: the record kind that follows a cloth modifier, whose local edit
// makes the whole stack local.
#pragma once

#include "records/RefAnim.h"

class RefAnimCloth : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001E);
};

ClassDesc2* GetRefAnimClothDesc();
