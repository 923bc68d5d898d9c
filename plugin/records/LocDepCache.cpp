#include "records/LocDepCache.h"

#include <algorithm>

namespace {

constexpr std::size_t kFirstSize = 64;

// Handles are counted up, so neighbours differ in the low bits only: a
// multiplicative hash spreads them over the table.
std::size_t Hash(AnimHandle handle, std::size_t mask) {
  return static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

void LocDepCache::Use(int stamp) {
  if (stamp == stamp_) return;
  stamp_ = stamp;
  std::fill(slots_.begin(), slots_.end(), AnimHandle(0));
  used_ = 0;
}

std::size_t LocDepCache::SlotOf(AnimHandle handle) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = Hash(handle, mask);
  while (slots_[at] != 0 && (slots_[at] >> 1) != handle) at = (at + 1) & mask;
  return at;
}

int LocDepCache::Find(AnimHandle handle) const {
  if (slots_.empty()) return -1;
  const AnimHandle entry = slots_[SlotOf(handle)];
  return entry == 0 ? -1 : static_cast<int>(entry & 1);
}

void LocDepCache::Set(AnimHandle handle, bool answer) {
  // At most three quarters full, so that a probe ends soon.
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
  AnimHandle& entry = slots_[SlotOf(handle)];
  if (entry == 0) ++used_;
  entry = (handle << 1) | (answer ? 1 : 0);
}

int LocDepCache::FindOrHoldNo(AnimHandle handle) {
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
  AnimHandle& entry = slots_[SlotOf(handle)];
  if (entry != 0) return static_cast<int>(entry & 1);
  ++used_;
  entry = handle << 1;
  return -1;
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
