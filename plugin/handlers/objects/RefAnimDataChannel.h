// RefAnimDataChannel: the record kind that follows a data channel modifier and
// its operator list.
#pragma once

#include "records/RefAnim.h"

class RefAnimDataChannel : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xB0035);
};

ClassDesc2* GetRefAnimDataChannelDesc();
