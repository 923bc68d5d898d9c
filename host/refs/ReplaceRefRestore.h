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
  // One side of the change: the old or the new content of the slot.
  struct Side {
    int keeperSlot;
    // Whether the side held a target: one that did but whose keeper slot is
    // now empty lost its target to an explicit deletion and cannot come back.
    bool hadTarget;
    // The maker's place among the target's dependents before it left it.
    int position;
  };
  // The live maker, or null once it is gone.
  ReferenceMaker* Maker() const;
  // Remembers where the maker sits among the dependents of side's target.
  void NotePosition(Side& side);
  // Puts side's target back into the slot, at the dependent position it had.
  void PutBack(const Side& side);

  AnimHandle maker_;
  int which_;
  Side old_;
  Side new_;
  RefKeeper* keeper_;
};
