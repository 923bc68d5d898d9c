// RefAnimLocDep: the record kind that keeps nothing of its animatable (a
// merged controller, helper, modifier or object that local scene objects may
// reference). Its one job is to stay bound across a reload: it re-binds to
// the fresh animatable at its path and, while LocDep is set, takes the local
// objects' references along from the old animatable to the new one. Edits of
// the animatable never mark it; a reset keeps it and clears its bits. Scene
// files store it under Class_ID (0xC, 0) with the base chunks only.
#pragma once

#include "records/RefAnim.h"

class RefAnimLocDep : public RefAnim {
public:
  static constexpr Class_ID kClassID = RefAnimClassID(0xC);
  static constexpr int kKindCode = 0x3000C;

  Class_ID ClassID() override { return kClassID; }
  // Stops every message; never marks the record.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Re-binds to the animatable the path leads to below root (moving local
  // references along when LocDep is set); re-applies nothing. A record
  // without an animatable, or whose path does not resolve to one, stays as
  // it is.
  void Override(Animatable* root) override;
  // Always: this kind is the one its code makes.
  BOOL IsExactKind() override;
  // The local-dependency code, not its Class_ID word.
  int KindCode() override;
  MSTR& GetTypeName(MSTR& text) override;
};

ClassDesc2* GetRefAnimLocDepDesc();
