// The file index of every object a scene file saves, found by the object's
// address. The scene writer looks an object up for every reference it
// collects, checks and writes, and objects ask for their targets' indices
// (ISave::GetRefID): the table is flat (open addressing, no allocation per
// object), so a lookup touches one slot where a map of linked entries
// touches several scattered ones, however many objects the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SavedObjectIds {
public:
  // Enters object with index unless it is entered already; answers whether
  // it was new. object is not null.
  bool Insert(const void* object, int index);
  // The object's index, or -1 when it is not entered (null never is).
  int Find(const void* object) const;
  bool Contains(const void* object) const { return Find(object) >= 0; }
  // Find for an object that may be entered right after, once the caller
  // has decided: a miss tells where the object goes, so that EnterFound
  // need not search again. object is not null.
  // Inline: the writer asks it for every reference it walks.
  int FindForEntry(const void* object, std::size_t& place) const {
    place = 0;
    // A table without slots has nowhere to search; EnterFound grows it.
    if (slots_.empty()) return -1;
    std::size_t at = SlotOf(object);
    while (slots_[at].object) {
      if (slots_[at].object == object) return slots_[at].index;
      at = (at + 1) & mask_;
    }
    place = at;
    return -1;
  }
  // Enters object, which FindForEntry did not find, with index at the place
  // it told; nothing may have been entered since. A table that must grow
  // first searches again.
  void EnterFound(std::size_t place, const void* object, int index) {
    if (2 * count_ + 2 > mask_ + 1) {
      Insert(object, index);
      return;
    }
    slots_[place] = {object, index};
    ++count_;
  }
  // Makes room for count objects at once, so that entering them grows the
  // table no more; only an empty table takes it.
  void Reserve(std::size_t count);

private:
  // An empty slot is all zero bytes (no object), so that a fresh table is
  // cleared in one sweep; its index is never read.
  struct Slot {
    const void* object;
    int index;
  };
  std::size_t SlotOf(const void* object) const {
    // Heap objects are 16-byte aligned: the low bits tell little. The
    // multiply spreads the rest over the high bits, which pick the slot.
    const std::uint64_t key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) >> 4;
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Grow() { Resize(slots_.empty() ? std::size_t{64} : slots_.size() * 2); }
  void Resize(std::size_t slotCount);

  std::vector<Slot> slots_; // a power of two in size, at most half full
  std::size_t mask_ = 0; // the slot count less one, kept for the probes
  int shift_ = 64; // 64 - log2 of the slot count
  std::size_t count_ = 0;
};
