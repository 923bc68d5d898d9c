// KelvaronsHelper: the helper object that stands for one referenced scene file
// in the scene.
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "refs/ReferenceTarget.h"

class KelvaronsHelper : public ReferenceTarget {
public:
  Class_ID ClassID() override { return KELVARONS_HELPER_CLASS_ID; }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  // Every message stops here: the plug-in's classes answer REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
};

ClassDesc2* GetKelvaronsHelperDesc();
