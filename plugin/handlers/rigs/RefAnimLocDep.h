// RefAnimLocDep: the record kind that keeps nothing: re-binds to the reloaded
// animatable that local objects depend on.
#pragma once

#include "records/RefAnim.h"

class RefAnimLocDep : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  // Reports the local-dependency code, not its Class_ID word.
  int KindCode() override;
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xC);
};

ClassDesc2* GetRefAnimLocDepDesc();
