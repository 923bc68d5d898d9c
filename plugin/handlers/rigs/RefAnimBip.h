// RefAnimBip: the record kind that follows the root controller of a biped rig
// and keeps its motion.
#pragma once

#include "records/RefAnim.h"

class RefAnimBip : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x1000E);
};

ClassDesc2* GetRefAnimBipDesc();
