// RefAnimTextPlus: the record kind that follows a text object whose element
// nodes it keeps across an unload.
#pragma once

#include "records/RefAnim.h"

class RefAnimTextPlus : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3002E);
};

ClassDesc2* GetRefAnimTextPlusDesc();
