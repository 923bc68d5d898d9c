// PointerSet: a set of objects held in one array (open addressing, linear
// probing), for sets a load fills with every node it merges: a node-based
// set takes a heap block per member and a jump through the heap per lookup.
// Null cannot be a member: it marks a free slot.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class T>
class PointerSet {
public:
  bool Contains(const T* item) const {
    if (used_ == 0 || item == nullptr) return false;
    for (std::size_t at = Home(item);; at = Next(at)) {
      if (slots_[at] == item) return true;
      if (slots_[at] == nullptr) return false;
    }
  }

  // Adds item unless it is a member or null.
  void Insert(T* item) {
    if (item == nullptr) return;
    if ((used_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? kFirstSize : slots_.size() * 2);
    std::size_t at = Home(item);
    for (; slots_[at] != nullptr; at = Next(at))
      if (slots_[at] == item) return;
    slots_[at] = item;
    ++used_;
  }

  // Takes item out. The members after it in its run move back, so that a
  // lookup still stops at the first free slot.
  void Erase(const T* item) {
    if (used_ == 0 || item == nullptr) return;
    std::size_t hole = Home(item);
    while (slots_[hole] != item) {
      if (slots_[hole] == nullptr) return;
      hole = Next(hole);
    }
    for (std::size_t at = Next(hole); slots_[at] != nullptr; at = Next(at)) {
      // A member may fill the hole unless its home lies between the hole and
      // itself (cyclically): it would then be found before reaching the hole.
      const std::size_t home = Home(slots_[at]);
      const bool staysPut = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
      if (staysPut) continue;
      slots_[hole] = slots_[at];
      hole = at;
    }
    slots_[hole] = nullptr;
    --used_;
  }

  // Empties the set and makes room for count members without growing.
  void Reset(std::size_t count) {
    std::size_t size = kFirstSize;
    while (size < count * 2) size *= 2;
    if (size > slots_.size()) {
      slots_.assign(size, nullptr);
      SetShift();
    } else if (used_ != 0) {
      std::fill(slots_.begin(), slots_.end(), nullptr);
    }
    used_ = 0;
  }

private:
  static constexpr std::size_t kFirstSize = 16;

  // Fibonacci hashing: addresses share their low bits, and the multiply
  // spreads them over the whole table.
  std::size_t Home(const T* item) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(item) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }
  void SetShift() {
    shift_ = 64;
    for (std::size_t s = slots_.size(); s > 1; s /= 2) --shift_;
  }

  void Rehash(std::size_t size) {
    std::vector<T*> previous = std::exchange(slots_, std::vector<T*>(size, nullptr));
    SetShift();
    for (T* item : previous) {
      if (item == nullptr) continue;
      std::size_t at = Home(item);
      while (slots_[at] != nullptr) at = Next(at);
      slots_[at] = item;
    }
  }

  // A power of two in size, at most half full.
  std::vector<T*> slots_;
  std::size_t used_ = 0;
  unsigned shift_ = 64;
};
