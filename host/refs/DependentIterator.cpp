#include "ReferenceTarget.h"

DependentIterator::DependentIterator(ReferenceTarget* target) : target_(Animatable::GetHandleByAnim(target)) {
  Reset();
}

ReferenceMaker* DependentIterator::Next() {
  auto* target = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
  if (!target) return nullptr;
  while (pos_ < count_) {
    auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(Snapshot()[pos_++]));
    if (maker && !maker->TestAFlag(A_IS_DELETED) && target->IsDependent(maker)) return maker;
  }
  return nullptr;
}

void DependentIterator::Reset() {
  count_ = 0;
  pos_ = 0;
  spill_.clear();
  spilled_ = false;
  auto* target = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
  if (!target) return;
  spilled_ = target->dependents_.size() > kInline;
  // One allocation for a long snapshot rather than one per doubling.
  if (spilled_) spill_.reserve(target->dependents_.size());
  for (ReferenceMaker* maker : target->dependents_) {
    if (!maker) continue;
    const AnimHandle handle = Animatable::GetHandleByAnim(maker);
    if (spilled_)
      spill_.push_back(handle);
    else
      inline_[count_] = handle;
    ++count_;
  }
}
