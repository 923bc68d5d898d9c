// RefAnimLinkCtrl: the record kind that follows a link constraint and its
// parameter block of links (reference 1). A local edit of the links marks it
// Modified; after a reload the kept link constraint, holding its local
// links, takes the fresh one's place and its fresh offset controller
// (reference 0 of the constraint).
#pragma once

#include "records/RefAnim.h"

class RefAnimLinkCtrl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 2; }
  // The constraint for 0, the parameter block for 1 and up.
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // While an operation runs: a new block of the constraint (0x102); while
  // idle: a change of the block. Either marks it Modified, undoably.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // The copy watches no block until it is bound.
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Binds the constraint and watches its block.
  void SetAnim(ReferenceTarget* anim) override;
  // Modified: the kept constraint takes the found one's offset controller
  // and users and stays; otherwise the record re-binds.
  void Override(Animatable* root) override;
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3000D);
  static constexpr int kBlockRef = 1;

private:
  ReferenceTarget* paramBlock_ = nullptr;
};

ClassDesc2* GetRefAnimLinkCtrlDesc();
