#include "ReferenceTarget.h"

#include <algorithm>

DependentIterator::DependentIterator(const DependentIterator& other)
    : refs_detail::WalkLink(), reading_(other.reading_), at_(other.at_), end_(other.end_) {
  if (reading_) {
    Enlist();
    return;
  }
  target_ = other.target_;
  count_ = other.count_;
  pos_ = other.pos_;
  spill_ = other.spill_ ? new AnimHandle[count_] : nullptr;
  std::copy(other.Copied(), other.Copied() + count_, spill_ ? spill_ : inline_);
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
  Stop();
  Start(target);
}

void DependentIterator::CopyWalksOf(const ReferenceTarget* target) {
  for (WalkLink* link = walks_.next; link != &walks_;) {
    WalkLink* next = link->next;
    auto* walk = static_cast<DependentIterator*>(link);
    if (walk->reading_ == target) walk->CopyRest();
    link = next;
  }
}

void DependentIterator::CopyRest() {
  // Called before the list changes: the entries left are still where the
  // walk found them. The room for a long copy is taken first, so a walk
  // that cannot have it keeps reading in place.
  std::size_t count = 0;
  for (ReferenceMaker* const* at = at_; at != end_; ++at) count += *at != nullptr;
  AnimHandle* spill = count > kInline ? new AnimHandle[count] : nullptr;
  target_ = Animatable::GetHandleByAnim(reading_);
  Delist();
  reading_ = nullptr;
  AnimHandle* to = spill ? spill : inline_;
  for (ReferenceMaker* const* at = at_; at != end_; ++at)
    if (*at) *to++ = Animatable::GetHandleByAnim(*at);
  spill_ = spill;
  at_ = end_ = nullptr;
  pos_ = 0;
  count_ = count;
}
