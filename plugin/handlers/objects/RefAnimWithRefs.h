// RefAnimWithRefs: the record kind that follows an object for which the record
// mirrors extra references.
#pragma once

#include "records/RefAnim.h"

class RefAnimWithRefs : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30009);
};

ClassDesc2* GetRefAnimWithRefsDesc();
