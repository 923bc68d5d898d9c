// RefAnimSkin: the record kind that follows a skin modifier.
#pragma once

#include "records/RefAnim.h"

class RefAnimSkin : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30018);
};

ClassDesc2* GetRefAnimSkinDesc();
