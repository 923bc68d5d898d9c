/*
 * Linear probing over a power-of-two table kept at most half full, so that each probe run ends at
 * a free slot.
 */
#include "SavedObjectIds.h"

#include <algorithm>
#include <bit>
#include <utility>

void SavedObjectIds::Reserve(std::size_t count) {
  if (count_ == 0 && 2 * count > slots_.size()) Resize(std::max(std::size_t{64}, std::bit_ceil(2 * count)));
}

void SavedObjectIds::Resize(std::size_t slotCount) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slotCount));
  mask_ = slots_.size() - 1;
  // 64 slots give a shift of 58: SlotOf keeps the product's top six bits, 0 to 63.
  shift_ = 64 - std::countr_zero(slots_.size());
  for (const Slot& slot : old) {
    if (!slot.object) continue;
    // The new shift_ moves objects, so each is probed for afresh.
    std::size_t at = SlotOf(slot.object);
    while (slots_[at].object) at = (at + 1) & mask_;
    slots_[at] = slot;
  }
}

bool SavedObjectIds::Insert(const void* object, int index) {
  // With 64 slots, the 33rd object grows the table first (66 > 64); without slots, 2 > 1 does.
  if (2 * count_ + 2 > mask_ + 1) Grow();
  std::size_t at = SlotOf(object);
  while (slots_[at].object) {
    if (slots_[at].object == object) return false;
    at = (at + 1) & mask_;
  }
  slots_[at] = {object, index};
  ++count_;
  return true;
}

int SavedObjectIds::Find(const void* object) const {
  // An empty table may have no slots at all.
  if (!object || count_ == 0) return -1;
  for (std::size_t at = SlotOf(object);; at = (at + 1) & mask_) {
    if (slots_[at].object == object) return slots_[at].index;
    if (!slots_[at].object) return -1;
  }
}
