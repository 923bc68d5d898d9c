#include "records/LocDepCache.h"

#include <algorithm>

namespace {

constexpr std::size_t kFirstSize = 64;

} // namespace

void LocDepCache::Use(int stamp) {
  if (stamp == stamp_) return;
  stamp_ = stamp;
  std::fill(slots_.begin(), slots_.end(), AnimHandle(0));
  used_ = 0;
}

void LocDepCache::Set(AnimHandle handle, bool answer) {
  if (IsFullAfterOneMore()) Grow();
  AnimHandle& entry = slots_[SlotOf(handle)];
  if (entry == 0) ++used_;
  entry = (handle << 1) | (answer ? 1 : 0);
}

// Four times the room at each growth: a helper's first collect fills the
// table from empty, and rehashing every answer at each doubling cost more
// than the walks that gave them.
void LocDepCache::Grow() {
  std::vector<AnimHandle> old(slots_.empty() ? kFirstSize : 4 * slots_.size(), AnimHandle(0));
  old.swap(slots_);
  for (AnimHandle entry : old)
    if (entry != 0) slots_[SlotOf(entry >> 1)] = entry;
}
