// RefAnimCATCtrl: the record kind that follows a controller of a character-
// animation rig.
#pragma once

#include "records/RefAnim.h"

class RefAnimCATCtrl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xB0033);
};

ClassDesc2* GetRefAnimCATCtrlDesc();
