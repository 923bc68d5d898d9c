// RefAnimRWMS: the record kind that follows the real-world map size switch of
// an object or modifier.
#pragma once

#include "records/RefAnim.h"

class RefAnimRWMS : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30028);
};

ClassDesc2* GetRefAnimRWMSDesc();
