// RefAnimLinkTM: the record kind that follows a node's link transform
// controller. While the reference unloads, a node still driven by it gets a
// fixed identity transform controller in its place.
#pragma once

#include "records/RefAnim.h"

class RefAnimLinkTM : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  // No message marks it.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // The base collect; then, while unloading, the identity EmptyController
  // for a node whose transform controller is the tracked one.
  void Collect(Animatable* root) override;
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3003B);
};

ClassDesc2* GetRefAnimLinkTMDesc();
