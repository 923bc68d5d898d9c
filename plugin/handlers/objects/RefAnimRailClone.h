// RefAnimRailClone: the record kind that follows the rail-clone object of
// another firm's plug-in.
#pragma once

#include "records/RefAnim.h"

class RefAnimRailClone : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30038);
};

ClassDesc2* GetRefAnimRailCloneDesc();
