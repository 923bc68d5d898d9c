#include "ReferenceTarget.h"

DependentIterator::DependentIterator(ReferenceTarget* target) : target_(Animatable::GetHandleByAnim(target)) {
  Reset();
}

ReferenceMaker* DependentIterator::Next() {
  auto* target = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
  if (!target) return nullptr;
  while (pos_ < snapshot_.size()) {
    auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(snapshot_[pos_++]));
    if (maker && !maker->TestAFlag(A_IS_DELETED) && target->IsDependent(maker)) return maker;
  }
  return nullptr;
}

void DependentIterator::Reset() {
  snapshot_.clear();
  pos_ = 0;
  auto* target = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
  if (!target) return;
  // One allocation for the snapshot rather than one per doubling.
  snapshot_.reserve(target->dependents_.size());
  for (ReferenceMaker* maker : target->dependents_)
    if (maker) snapshot_.push_back(Animatable::GetHandleByAnim(maker));
}
