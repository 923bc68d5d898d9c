// RefNode: the record of one merged scene node.
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "records/RefBase.h"

class RefNode : public RefBase {
public:
  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
  SClass_ID SuperClassID() override { return REFRECORD_SUPER_CLASS_ID; }
};

ClassDesc2* GetRefNodeDesc();
