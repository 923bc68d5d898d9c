// RefAnimMultiSubMtl: the record kind that follows a multi/sub-object material
// and its slots.
#pragma once

#include "records/RefAnim.h"

class RefAnimMultiSubMtl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30020);
};

ClassDesc2* GetRefAnimMultiSubMtlDesc();
