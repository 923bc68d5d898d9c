// RefMaterial: the record of one merged material.
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "records/RefBase.h"

class RefMaterial : public RefBase {
public:
  Class_ID ClassID() override { return REFMATERIAL_CLASS_ID; }
  SClass_ID SuperClassID() override { return REFRECORD_SUPER_CLASS_ID; }
};

ClassDesc2* GetRefMaterialDesc();
