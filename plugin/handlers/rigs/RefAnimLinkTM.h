// RefAnimLinkTM: the record kind that follows a node's link transform
// controller.
#pragma once

#include "records/RefAnim.h"

class RefAnimLinkTM : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3003B);
};

ClassDesc2* GetRefAnimLinkTMDesc();
