// RefAnimReaction: the record kind that follows a reaction controller driven by
// another animatable.
#pragma once

#include "records/RefAnim.h"

class RefAnimReaction : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30024);
};

ClassDesc2* GetRefAnimReactionDesc();
