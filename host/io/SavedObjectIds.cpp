#include "SavedObjectIds.h"

#include <bit>

std::size_t SavedObjectIds::SlotOf(const void* object) const {
  // Heap objects are 16-byte aligned: the low bits tell little. The
  // multiply spreads the rest over the high bits, which pick the slot.
  const std::uint64_t key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) >> 4;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

void SavedObjectIds::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? std::size_t{64} : old.size() * 2, Slot{});
  shift_ = 64 - std::countr_zero(slots_.size());
  for (const Slot& slot : old) {
    if (!slot.object) continue;
    std::size_t at = SlotOf(slot.object);
    while (slots_[at].object) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = slot;
  }
}

bool SavedObjectIds::Insert(const void* object, int index) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  std::size_t at = SlotOf(object);
  while (slots_[at].object) {
    if (slots_[at].object == object) return false;
    at = (at + 1) & (slots_.size() - 1);
  }
  slots_[at] = {object, index};
  ++count_;
  return true;
}

int SavedObjectIds::Find(const void* object) const {
  if (!object || slots_.empty()) return -1;
  for (std::size_t at = SlotOf(object);; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at].object == object) return slots_[at].index;
    if (!slots_[at].object) return -1;
  }
}
