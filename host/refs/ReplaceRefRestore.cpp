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
    : maker_(Animatable::GetHandleByAnim(maker)), which_(which), had_{oldTarget != nullptr, newTarget != nullptr},
      position_{oldTarget ? oldTarget->DependentIndex(maker) : -1, -1}, keeper_(new RefKeeper) {
  // Silent: keeping a target for undo is no change the target should hear of.
  keeper_->SwapReference(0, oldTarget, FALSE, false);
  keeper_->SwapReference(1, newTarget, FALSE, false);
}

ReplaceRefRestore::~ReplaceRefRestore() {
  keeper_->SwapReference(0, nullptr, TRUE, false);
  keeper_->SwapReference(1, nullptr, TRUE, false);
  keeper_->DeleteThis();
}

void ReplaceRefRestore::Restore(int /*isUndo*/) {
  // Remember where the maker sits among the new target's dependents, so that
  // redo can put it back there.
  auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(maker_));
  if (maker && !maker->TestAFlag(A_IS_DELETED)) {
    if (ReferenceTarget* now = keeper_->GetReference(1)) position_[1] = now->DependentIndex(maker);
  }
  PutBack(0);
}

void ReplaceRefRestore::Redo() {
  auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(maker_));
  if (maker && !maker->TestAFlag(A_IS_DELETED)) {
    if (ReferenceTarget* old = keeper_->GetReference(0)) position_[0] = old->DependentIndex(maker);
  }
  PutBack(1);
}

void ReplaceRefRestore::PutBack(int side) {
  auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(maker_));
  if (!maker || maker->TestAFlag(A_IS_DELETED)) return;
  ReferenceTarget* target = keeper_->GetReference(side);
  if (had_[side] && !target) return;
  if (which_ >= maker->NumRefs()) return;
  const bool wasDependent = target && target->IsDependent(maker);
  maker->SwapReference(which_, target, TRUE, true);
  if (target && !wasDependent && position_[side] >= 0 && target->IsDependent(maker))
    target->MoveDependent(maker, position_[side]);
}
