// RefAnimPointObj: the record kind that follows an editable geometry object
// whose points are edited in place.
#pragma once

#include "records/RefAnim.h"

class RefAnimPointObj : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x90010);
};

ClassDesc2* GetRefAnimPointObjDesc();
