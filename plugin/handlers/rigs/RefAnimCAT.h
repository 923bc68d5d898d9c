// RefAnimCAT: the record kind that follows the parent of a character-animation
// rig.
#pragma once

#include "records/RefAnim.h"

class RefAnimCAT : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3002B);
};

ClassDesc2* GetRefAnimCATDesc();
