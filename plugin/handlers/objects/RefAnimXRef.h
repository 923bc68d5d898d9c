// RefAnimXRef: the record kind that follows an object, controller or material
// that is itself an external reference.
#pragma once

#include "records/RefAnim.h"

class RefAnimXRef : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30031);
};

ClassDesc2* GetRefAnimXRefDesc();
