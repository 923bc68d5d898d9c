// RefAnimContainer: the record kind that follows a container helper. Any
// change of the container marks it; around the unload and the re-apply it
// drives the container's own interface so the container can let its content
// go and take it back.
#pragma once

#include "records/RefAnim.h"

class RefAnimContainer : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // Any change, whatever its part id, marks the record.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x90032);
};

ClassDesc2* GetRefAnimContainerDesc();
