// Internal to the reference system: the undo record of
// ReferenceMaker::ReplaceReference. It keeps the slot's old and new targets
// alive through a hidden maker of its own, so that undo and redo can always put
// them back; deleting the record (the undo buffer dropping it) releases them,
// and a target nothing else holds is then deleted.
#pragma once

#include "ReferenceTarget.h"
#include "undo/RestoreObj.h"

class RefKeeper;

class ReplaceRefRestore : public RestoreObj {
public:
  // Made before the slot changes: oldTarget is what slot which holds now.
  ReplaceRefRestore(ReferenceMaker* maker, int which, ReferenceTarget* oldTarget, ReferenceTarget* newTarget);
  ~ReplaceRefRestore() override;
  ReplaceRefRestore(const ReplaceRefRestore&) = delete;
  ReplaceRefRestore& operator=(const ReplaceRefRestore&) = delete;

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"ReplaceReference"); }

private:
  // Puts the kept target at side (0 old, 1 new) back into the slot, at the
  // dependent position it had there.
  void PutBack(int side);

  AnimHandle maker_;
  int which_;
  // Whether each side held a target: a side that did but whose keeper slot is
  // now empty lost its target to an explicit deletion and cannot be restored.
  bool had_[2];
  // The maker's place among each side's dependents before it left that side.
  int position_[2];
  RefKeeper* keeper_;
};
