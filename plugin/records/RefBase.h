// RefBase: the record of one merged scene object, base of the node and material
// records.
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "refs/ReferenceTarget.h"

class RefBase : public ReferenceTarget {
public:
  Class_ID ClassID() override { return REFBASE_CLASS_ID; }
  SClass_ID SuperClassID() override { return REFRECORD_SUPER_CLASS_ID; }
  // Every message stops here: the plug-in's classes answer REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
};

ClassDesc2* GetRefBaseDesc();
