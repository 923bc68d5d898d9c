// RefAnimMorpher: the record kind that follows a morph modifier and its
// channels.
#pragma once

#include "records/RefAnim.h"

class RefAnimMorpher : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30019);
};

ClassDesc2* GetRefAnimMorpherDesc();
