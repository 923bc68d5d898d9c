// RefAnimWithRefsMod: the record kind that follows a modifier with references
// or sub-animatables of its own.
#pragma once

#include "records/RefAnim.h"

class RefAnimWithRefsMod : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30015);
};

ClassDesc2* GetRefAnimWithRefsModDesc();
