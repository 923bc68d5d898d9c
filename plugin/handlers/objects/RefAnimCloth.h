// RefAnimCloth: the record kind that follows a cloth modifier. A local edit of
// a cloth modifier makes the whole stack local rather than the record
// Modified: the simulation depends on everything below it.
#pragma once

#include "handlers/objects/RefAnimMod.h"

class RefAnimCloth : public RefAnimMod {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // A cloth change (part id 2, or 0x23FF from the older cloth class) tells
  // the owning node record that its stack is local now; never marks the
  // record itself.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // A cloth modifier added locally simulates on the local stack: the node's
  // record keeps that stack instead of following the referenced one.
  void ClothHook() override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001E);
};

ClassDesc2* GetRefAnimClothDesc();
