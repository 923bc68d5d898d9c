#include "ReferenceTarget.h"

#include <algorithm>

DependentIterator::DependentIterator(const DependentIterator& other)
    : target_(other.target_), reading_(other.reading_), at_(other.at_), end_(other.end_), count_(other.count_),
      pos_(other.pos_), spill_(other.spill_), spilled_(other.spilled_) {
  if (reading_) Enlist();
  else if (!spilled_) std::copy(other.inline_, other.inline_ + count_, inline_);
}

ReferenceMaker* DependentIterator::NextCopied() {
  if (pos_ == count_) return nullptr;
  auto* target = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
  if (!target) return nullptr;
  while (pos_ < count_) {
    auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(Copied()[pos_++]));
    if (maker && !maker->TestAFlag(A_IS_DELETED) && target->IsDependent(maker)) return maker;
  }
  return nullptr;
}

void DependentIterator::Reset() {
  // A list read in place has not changed since the walk began, so its
  // target is still there.
  ReferenceTarget* target =
      reading_ ? reading_ : static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
  if (reading_) Delist();
  Start(target);
}

void DependentIterator::CopyWalksOf(const ReferenceTarget* target) {
  for (DependentIterator* walk = inPlace_; walk;) {
    DependentIterator* next = walk->next_;
    if (walk->reading_ == target) walk->CopyRest();
    walk = next;
  }
}

void DependentIterator::CopyRest() {
  // Called before the list changes: the entries left are still where the
  // walk found them.
  target_ = Animatable::GetHandleByAnim(reading_);
  Delist();
  reading_ = nullptr;
  std::size_t count = 0;
  for (ReferenceMaker* const* at = at_; at != end_; ++at) count += *at != nullptr;
  spill_.clear();
  spilled_ = count > kInline;
  // One allocation for a long copy rather than one per doubling.
  if (spilled_) spill_.reserve(count);
  AnimHandle* to = inline_;
  for (ReferenceMaker* const* at = at_; at != end_; ++at) {
    ReferenceMaker* maker = *at;
    if (!maker) continue;
    const AnimHandle handle = Animatable::GetHandleByAnim(maker);
    if (spilled_) spill_.push_back(handle);
    else *to++ = handle;
  }
  at_ = end_ = nullptr;
  pos_ = 0;
  count_ = count;
}
