// RefAnimPRS: the record kind that follows a node's position/rotation/scale
// transform controller. The three sub-controllers have records of their own;
// this one learns only what the transform controller does itself (a
// sub-controller assigned in place of another) and, after a reload of a
// Modified record, keeps the local transform controller while plugging the
// reloaded sub-controllers into it, so that the parts not edited here follow
// the file.
//
// Change detection leans on the host's delivery order: a sub-controller's
// change reaches this record from the sub-controller (references 1-3) before
// the transform controller relays it, and the relay is then not taken as the
// transform controller's own change.
#pragma once

#include "records/RefAnim.h"

class RefAnimPRS : public RefAnim {
public:
  static constexpr Class_ID kClassID = RefAnimClassID(0x30027);
  // Where the sub-controllers sit among the record's references.
  static constexpr int kPositionRef = 1;
  static constexpr int kRotationRef = 2;
  static constexpr int kScaleRef = 3;

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 4; }
  // The controller for 0 (and below), the sub-controllers for 1-3.
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The sub-controllers are only watched, never kept alive or saved for the
  // record's sake.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // The copy watches no sub-controller until it is bound.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds the controller, then watches its three sub-controllers.
  void SetAnim(ReferenceTarget* anim) override;
  // Modified: the local controller stays and takes the reloaded
  // sub-controllers (and the reloaded controller's users); otherwise the
  // record re-binds. Replaced: the base re-apply.
  void Override(Animatable* root) override;
  // A reset keeps the record and clears its bits.
  BOOL IsExactKind() override { return TRUE; }
  MSTR& GetTypeName(MSTR& text) override;

protected:
  // Bare also when a sub-controller's change was not seen.
  bool MakeKindBare() override { return ClassID() == kClassID && !subChangeSeen_; }

private:
  void DetectWhileIdle(RefTargetHandle sender, PartID partID, RefMessage message);
  void DetectWhileOperating(RefTargetHandle sender, RefMessage message);
  // References 1-3 := the bound controller's sub-controllers. Also after a
  // Modified re-apply, so that a later reset does not take the new
  // sub-controllers' edits, relayed, for the controller's own.
  void WatchSubControllers();
  // Whether one of the bound controller's sub-controllers is no longer the
  // one watched.
  bool SubControllersSwapped();

  // A sub-controller's change was seen; the transform controller's next
  // change is its relay. First: it fits in the room the plain record's
  // members leave before the next pointer.
  bool subChangeSeen_ = false;
  ReferenceTarget* subs_[3] = {nullptr, nullptr, nullptr};
};

ClassDesc2* GetRefAnimPRSDesc();
