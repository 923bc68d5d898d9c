#include "ReferenceTarget.h"

DependentIterator::DependentIterator(ReferenceTarget* target) : target_(Animatable::GetHandleByAnim(target)) {
  Take(target);
}

ReferenceMaker* DependentIterator::Next() {
  if (dropped_ == ReferenceTarget::DependentsDropped()) {
    // Nothing left any target since the snapshot: the target and every maker
    // in it are alive and still linked (a deletion unlinks first).
    while (pos_ < count_) {
      ReferenceMaker* maker = Snapshot()[pos_++].maker;
      if (!maker->TestAFlag(A_IS_DELETED)) return maker;
    }
    return nullptr;
  }
  auto* target = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
  if (!target) return nullptr;
  while (pos_ < count_) {
    auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(Snapshot()[pos_++].handle));
    if (maker && !maker->TestAFlag(A_IS_DELETED) && target->IsDependent(maker)) return maker;
  }
  return nullptr;
}

void DependentIterator::Reset() { Take(static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_))); }

void DependentIterator::Take(ReferenceTarget* target) {
  count_ = 0;
  pos_ = 0;
  spill_.clear();
  spilled_ = false;
  dropped_ = ReferenceTarget::DependentsDropped();
  if (!target) return;
  spilled_ = target->dependents_.size() > kInline;
  // One allocation for a long snapshot rather than one per doubling.
  if (spilled_) spill_.reserve(target->dependents_.size());
  for (ReferenceMaker* maker : target->dependents_) {
    if (!maker) continue;
    const Entry entry{maker, Animatable::GetHandleByAnim(maker)};
    if (spilled_)
      spill_.push_back(entry);
    else
      inline_[count_] = entry;
    ++count_;
  }
}
