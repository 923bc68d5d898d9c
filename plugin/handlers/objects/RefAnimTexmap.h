// RefAnimTexmap: the record kind that follows a texture map inside a referenced
// material tree.
#pragma once

#include "records/RefAnim.h"

class RefAnimTexmap : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001B);
};

ClassDesc2* GetRefAnimTexmapDesc();
