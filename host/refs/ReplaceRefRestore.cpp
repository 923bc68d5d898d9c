#include "ReplaceRefRestore.h"

// The record's own hold on the targets. It is hidden from dependent
// enumerations, ignores messages and refuses transfers, so that the scene sees
// it only as a real dependency keeping the targets alive.
class RefKeeper : public ReferenceMaker {
public:
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_DONTCARE;
  }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override { return i == 0 || i == 1 ? refs_[i] : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 0 || i == 1) refs_[i] = target;
  }
  BOOL CanTransferReference(int) override { return FALSE; }
  int DoEnumDependentsImpl(DependentEnumProc*) override { return 0; }

private:
  RefTargetHandle refs_[2] = {nullptr, nullptr};
};

ReplaceRefRestore::ReplaceRefRestore(ReferenceMaker* maker, int which, ReferenceTarget* oldTarget,
                                     ReferenceTarget* newTarget)
    : maker_(Animatable::GetHandleByAnim(maker)), which_(which),
      old_{0, oldTarget != nullptr, oldTarget ? oldTarget->DependentIndex(maker) : -1},
      new_{1, newTarget != nullptr, -1}, keeper_(new RefKeeper) {
  // Silent: keeping a target for undo is no change the target should hear of.
  keeper_->SwapReference(old_.keeperSlot, oldTarget, FALSE, false);
  keeper_->SwapReference(new_.keeperSlot, newTarget, FALSE, false);
}

ReplaceRefRestore::~ReplaceRefRestore() {
  keeper_->SwapReference(old_.keeperSlot, nullptr, TRUE, false);
  keeper_->SwapReference(new_.keeperSlot, nullptr, TRUE, false);
  keeper_->DeleteThis();
}

void ReplaceRefRestore::Restore(int /*isUndo*/) {
  // Where the maker sits among the new target's dependents, for redo.
  NotePosition(new_);
  PutBack(old_);
}

void ReplaceRefRestore::Redo() {
  NotePosition(old_);
  PutBack(new_);
}

ReferenceMaker* ReplaceRefRestore::Maker() const {
  auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(maker_));
  return maker && !maker->TestAFlag(A_IS_DELETED) ? maker : nullptr;
}

void ReplaceRefRestore::NotePosition(Side& side) {
  ReferenceMaker* maker = Maker();
  ReferenceTarget* target = keeper_->GetReference(side.keeperSlot);
  if (maker && target) side.position = target->DependentIndex(maker);
}

void ReplaceRefRestore::PutBack(const Side& side) {
  ReferenceMaker* maker = Maker();
  if (!maker || which_ >= maker->NumRefs()) return;
  ReferenceTarget* target = keeper_->GetReference(side.keeperSlot);
  if (side.hadTarget && !target) return;
  const bool wasDependent = target && target->IsDependent(maker);
  const AnimHandle targetHandle = Animatable::GetHandleByAnim(target);
  maker->SwapReference(which_, target, TRUE, true);
  // The notices of the swap ran handlers: look both up again.
  if (!target || wasDependent || side.position < 0) return;
  if (Maker() != maker || Animatable::GetAnimByHandle(targetHandle) != target) return;
  if (target->IsDependent(maker)) target->MoveDependent(maker, side.position);
}
