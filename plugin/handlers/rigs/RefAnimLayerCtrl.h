// RefAnimLayerCtrl: the record kind that follows an animation layer controller.
#pragma once

#include "records/RefAnim.h"

class RefAnimLayerCtrl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xB0030);
};

ClassDesc2* GetRefAnimLayerCtrlDesc();
