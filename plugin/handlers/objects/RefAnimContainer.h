// RefAnimContainer: the record kind that follows a container helper.
#pragma once

#include "records/RefAnim.h"

class RefAnimContainer : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x90032);
};

ClassDesc2* GetRefAnimContainerDesc();
