// UndoKeeper: what an undo record of host/objects holds its targets with (the
// modifiers of a stack snapshot, the attributes of a container snapshot), so
// that undo and redo can always put them back and dropping the record lets
// go of them. It is a real dependency that hides from dependent enumerations,
// refuses transfers and ignores messages. Internal to host/objects.
#pragma once

#include "refs/ReferenceTarget.h"

#include <vector>

class UndoKeeper : public ReferenceMaker {
public:
  // Takes a hold on each target (nulls are skipped), outside the undo
  // system: keeping is no change of its own.
  void Keep(const std::vector<ReferenceTarget*>& targets);
  // Lets go of everything; a target nothing else holds is deleted.
  void ReleaseAll();

  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_DONTCARE;
  }
  int NumRefs() override { return static_cast<int>(slots_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle target) override;
  BOOL CanTransferReference(int) override { return FALSE; }
  int DoEnumDependentsImpl(DependentEnumProc*) override { return 0; }

private:
  std::vector<ReferenceTarget*> slots_;
};
