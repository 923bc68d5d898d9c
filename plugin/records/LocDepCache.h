// LocDepCache: the answers of the local-dependency test (RefAnim::IsLocDep)
// that a helper's records gave under one value of its local-dependency stamp,
// by animatable handle. The first question under another stamp drops them.
// The host never gives a handle twice, so an animatable made where a deleted
// one was is never answered with the deleted one's answer. The table keeps its
// room from one stamp to the next: each unload asks about as many animatables
// as the one before, and answers hung on the animatables themselves cost a
// heap block each.
#pragma once

#include "refs/RefTypes.h"

#include <cstddef>
#include <vector>

// The probes are inline: every record's test asks them several times, and a
// call into the library cost as much as the probe itself.
class LocDepCache {
public:
  // Makes the answers hold for stamp: those of another stamp are dropped.
  void Use(int stamp);
  // The answer held for the animatable of handle: 0 or 1, or -1 when none.
  int Find(AnimHandle handle) const {
    if (slots_.empty()) return -1;
    const AnimHandle entry = slots_[SlotOf(handle)];
    return entry == 0 ? -1 : static_cast<int>(entry & 1);
  }
  // Holds answer for the animatable of handle, in place of an earlier one.
  void Set(AnimHandle handle, bool answer);
  // Find, and where no answer is held, holds "no" for the animatable of
  // handle: the start of a walk that a cycle must not start again.
  int FindOrHoldNo(AnimHandle handle) {
    if (IsFullAfterOneMore()) Grow();
    AnimHandle& entry = slots_[SlotOf(handle)];
    if (entry != 0) return static_cast<int>(entry & 1);
    ++used_;
    entry = handle << 1;
    return -1;
  }

private:
  // Handles are counted up, so neighbours differ in the low bits only: a
  // multiplicative hash spreads them over the table.
  static std::size_t Hash(AnimHandle handle, std::size_t mask) {
    return static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  // The slot of handle, or the empty slot where it goes.
  std::size_t SlotOf(AnimHandle handle) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = Hash(handle, mask);
    while (slots_[at] != 0 && (slots_[at] >> 1) != handle) at = (at + 1) & mask;
    return at;
  }
  // At most three quarters full, so that a probe ends soon.
  bool IsFullAfterOneMore() const { return 4 * (used_ + 1) > 3 * slots_.size(); }
  void Grow();

  // (handle << 1) | answer by open addressing; 0 is an empty slot (handles
  // begin at 1). The size is zero or a power of two.
  std::vector<AnimHandle> slots_;
  std::size_t used_ = 0;
  int stamp_ = 0;
};
