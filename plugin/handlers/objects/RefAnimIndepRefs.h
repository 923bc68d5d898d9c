// RefAnimIndepRefs: the record kind that follows an object whose references the
// record keeps independently of it.
#pragma once

#include "records/RefAnim.h"

class RefAnimIndepRefs : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30006);
};

ClassDesc2* GetRefAnimIndepRefsDesc();
