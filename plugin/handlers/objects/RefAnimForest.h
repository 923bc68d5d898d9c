// RefAnimForest: the record kind that follows the forest object of another
// firm's plug-in.
#pragma once

#include "records/RefAnim.h"

class RefAnimForest : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3003A);
};

ClassDesc2* GetRefAnimForestDesc();
