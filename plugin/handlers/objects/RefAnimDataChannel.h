// RefAnimDataChannel: the record kind that follows a data channel modifier
// and its operator list (parameter 2 of its block 0). The list decides
// whether the local modifier replaces the fresh one after a reload: a
// record made outside a load or an Advanced Reset starts Modified, and
// otherwise becomes Modified when the list differs at a Collect from the one
// it kept.
//
// The kept list is not saved: a record read from a scene file takes it again
// once the file's references are all restored (a post-load callback), so an
// unedited modifier compares equal after an open. Entries are kept by
// animatable handle, never reused, so an operator deleted meanwhile never
// compares equal to a new one.
#pragma once

#include "records/RefAnim.h"

#include <vector>

class RefAnimDataChannel : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // Learns nothing from messages: the operator list is compared at Collect.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Load(ILoad* iload) override;
  // A copy that holds a clone of the modifier keeps the clone's operators.
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Binds and keeps the operator list; outside a load or an Advanced Reset
  // the record becomes Modified (without undo record).
  void SetAnim(ReferenceTarget* anim) override;
  // Marks the record (undoably) when the list differs from the kept one.
  void Collect(Animatable* root) override;
  // A Modified record puts its modifier in place of the fresh one, at the
  // same index of the fresh stack; an unmodified one leaves the fresh one.
  void Override(Animatable* root) override;

  // The kept operator list: per entry its operator's handle, 0 for an empty
  // or deleted entry.
  const std::vector<AnimHandle>& GetOperators() const { return operators_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0xB0035);

private:
  void CaptureOperators();

  std::vector<AnimHandle> operators_;
};

ClassDesc2* GetRefAnimDataChannelDesc();
