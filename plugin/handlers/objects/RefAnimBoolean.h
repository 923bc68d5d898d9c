// RefAnimBoolean: the record kind that follows a Boolean compound object (the
// geometry or the shape Boolean) and its operands. It keeps the operand
// objects (not references), their names, their active states and the solo
// operand, read whenever reference 0 is set. A change message that shows
// other states or another solo operand, an operand message (0x105) that
// shows other operand objects, or a Collect that finds other operand names,
// marks the record Modified (MarkModified: the records below it are
// dropped); the generic re-apply then keeps the local Boolean whole.
//
// Operands: n = (NumSubs - 1) / 2 at sub-animatables 2i + 1 for the geometry
// Boolean, (NumSubs - 3) / 2 at 2i + 3 for the shape Boolean. States and solo
// come from the Boolean's published interface (functions 12 and 11, or on
// the shape Boolean's 16 and 15).
//
// Persistence: the base chunks only; the kept operand data is not saved.
#pragma once

#include "records/RefAnim.h"

#include <vector>

class RefAnimBoolean : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  // Reference 0 set: the operand data is read again.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // The operand data is not copied: the copy reads it when its reference 0
  // is set.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // The base capture, then the name check.
  void Collect(Animatable* root) override;
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  int KeptOperandCount() const { return static_cast<int>(operands_.size()); }
  const std::vector<int>& KeptActiveStates() const { return active_; }
  int KeptSoloIndex() const { return solo_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x3002D);

private:
  void CollectOperands();
  // Whether the current states or solo differ from the kept ones; false
  // without an interface.
  bool StatesDiffer();
  bool OperandsDiffer();
  bool NamesDiffer();

  std::vector<Animatable*> operands_;
  std::vector<MSTR> names_;
  std::vector<int> active_;
  int solo_ = 0;
};

ClassDesc2* GetRefAnimBooleanDesc();
