// RefAnimText: the record kind that follows a text shape: its text, font and
// style.
#pragma once

#include "records/RefAnim.h"

class RefAnimText : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001C);
};

ClassDesc2* GetRefAnimTextDesc();
