// RefAnimListCtrl: the record kind that follows a list controller and the sub-
// controllers added, removed or switched locally.
#pragma once

#include "records/RefAnim.h"

class RefAnimListCtrl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30008);
};

ClassDesc2* GetRefAnimListCtrlDesc();
