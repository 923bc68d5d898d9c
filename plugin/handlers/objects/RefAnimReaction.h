// RefAnimReaction: the record kind that follows a reaction controller, whose
// value is driven by another animatable (its master, watched as reference
// 1). A change of the master makes the controller tell changes of its own;
// the record absorbs a bounded number of those that follow the master's and
// takes later ones as local edits. After a reload the kept local controller
// takes the reloaded one's place, and the reloaded one is cut from its
// master.
//
// Detection leans on the host's delivery order: the master's message reaches
// this record directly before the controller relays it.
#pragma once

#include "records/RefAnim.h"

class RefAnimReaction : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 2; }
  // The controller below 1, the master from 1 up.
  RefTargetHandle GetReference(int i) override;
  // Binding the controller also works out the master test and the
  // follow-up limit from its reaction set.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The master is only watched, never kept alive or saved for the record.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Watches the new controller's master, then binds it.
  void SetAnim(ReferenceTarget* anim) override;
  void OverrideLocDep(ReferenceTarget* newAnim) override;
  // newAnim takes oldAnim's users; a bound controller among the two has its
  // master cut from oldAnim.
  void ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) override;
  void TransferAnimReferences(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) override;
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30024);
  static constexpr int kMasterRef = 1;
  // The reaction set's kind that works in steps.
  static constexpr ULONG kSteppedSetKind = 0xFF9FF;

private:
  ReferenceTarget* master_ = nullptr;
  int masterTest_ = 1;
  int followUps_ = 0;
  int followUpLimit_ = 0;
};

ClassDesc2* GetRefAnimReactionDesc();
