// RefAnimBipCtrl: the record kind that follows a controller of a biped rig.
#pragma once

#include "records/RefAnim.h"

class RefAnimBipCtrl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30039);
};

ClassDesc2* GetRefAnimBipCtrlDesc();
