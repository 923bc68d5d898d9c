// RefHolder: a hidden object that keeps scene objects referenced while they
// must not be deleted (during a save, for material-editor slots, during a
// duplicate).
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "refs/ReferenceTarget.h"

class RefHolder : public ReferenceTarget {
public:
  Class_ID ClassID() override { return REFHOLDER_CLASS_ID; }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  // Every message stops here: the plug-in's classes answer REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
};

ClassDesc2* GetRefHolderDesc();
