// RefAnimLinkCtrl: the record kind that follows a link constraint and its
// parameter block.
#pragma once

#include "records/RefAnim.h"

class RefAnimLinkCtrl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3000D);
};

ClassDesc2* GetRefAnimLinkCtrlDesc();
