// RefAnimLinkedXForm: the record kind that follows a linked-transform
// modifier. The modifier moves with its control node all the time, so only a
// different control node counts as a local edit.
#pragma once

#include "handlers/objects/RefAnimMod.h"

class RefAnimLinkedXForm : public RefAnimMod {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // Reference 0 also re-reads the control node.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // The control node when last read (not a reference), or null.
  INode* GetControlNode() const { return controlNode_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001D);

private:
  // controlNode := parameter 0 of the modifier's block 0, or null.
  void CaptureControlNode();

  INode* controlNode_ = nullptr;
};

ClassDesc2* GetRefAnimLinkedXFormDesc();
