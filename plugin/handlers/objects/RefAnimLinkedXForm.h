// RefAnimLinkedXForm: the record kind that follows a linked-transform modifier
// and its control node.
#pragma once

#include "records/RefAnim.h"

class RefAnimLinkedXForm : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001D);
};

ClassDesc2* GetRefAnimLinkedXFormDesc();
