// FlatTable: a map from a pointer or an unsigned integer to a value, held in
// one array (open addressing, linear probing). For the host's
// bookkeeping keyed by object or by handle: a lookup reads one cache line
// where a node-based map reads its bucket array and then a node somewhere on
// the heap, and adding an entry allocates nothing once the table has grown
// to its size. The zero key (null, handle 0) cannot be stored: it marks a
// free slot.
//
// Hazard: Set and Erase move entries, so a value is read through Find and
// never kept by address across a change to the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

template <class Key, class Value>
class FlatTable {
public:
  // The value stored for key, or null.
  const Value* Find(Key key) const {
    if (used_ == 0) return nullptr;
    for (std::size_t at = Home(key);; at = Next(at)) {
      const Slot& slot = slots_[at];
      if (slot.key == key) return &slot.value;
      if (slot.key == Key{}) return nullptr;
    }
  }
  Value* Find(Key key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }

  // Stores value for key, replacing what key had.
  void Set(Key key, Value value) {
    if ((used_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? kFirstSize : slots_.size() * 2);
    const std::size_t at = Probe(key);
    if (slots_[at].key == Key{}) ++used_;
    slots_[at] = Slot{key, std::move(value)};
  }

  // Stores value for key unless key is there already; answers whether it
  // was added: one search where Find and Set would make two.
  bool Insert(Key key, Value value) {
    std::size_t at = 0;
    if (!slots_.empty()) {
      at = Probe(key);
      if (slots_[at].key == key) return false;
    }
    // A table that must grow is searched again for the free slot.
    if ((used_ + 1) * 2 > slots_.size()) {
      Rehash(slots_.empty() ? kFirstSize : slots_.size() * 2);
      at = Probe(key);
    }
    ++used_;
    slots_[at] = Slot{key, std::move(value)};
    return true;
  }

  // Takes key out; answers whether it was there. The entries after it in its
  // run move back, so no slot is left marked as erased and a lookup stops at
  // the first free slot however many entries came and went.
  bool Erase(Key key) {
    const std::size_t at = SlotOf(key);
    if (at == kAbsent) return false;
    EraseAt(at);
    return true;
  }

  // Erase that hands over the value key had: one search where Find and
  // Erase would make two.
  bool Take(Key key, Value& value) {
    const std::size_t at = SlotOf(key);
    if (at == kAbsent) return false;
    value = std::move(slots_[at].value);
    EraseAt(at);
    return true;
  }

  std::size_t Size() const { return used_; }
  bool Empty() const { return used_ == 0; }

  // Room for count entries without growing.
  void Reserve(std::size_t count) {
    std::size_t size = kFirstSize;
    while (size < count * 2) size *= 2;
    if (size > slots_.size()) Rehash(size);
  }

  // Empties the table, keeping its array.
  void Clear() {
    if (used_ == 0) return;
    for (Slot& slot : slots_) slot = Slot{};
    used_ = 0;
  }

private:
  static constexpr std::size_t kFirstSize = 16;
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  struct Slot {
    Key key{};
    Value value{};
  };

  // The slot holding key, or the free slot that ends its run. The table
  // must have slots.
  std::size_t Probe(Key key) const {
    std::size_t at = Home(key);
    while (slots_[at].key != key && slots_[at].key != Key{}) at = Next(at);
    return at;
  }

  // The slot holding key, or kAbsent.
  std::size_t SlotOf(Key key) const {
    if (used_ == 0) return kAbsent;
    const std::size_t at = Probe(key);
    return slots_[at].key == key ? at : kAbsent;
  }

  // Empties the slot at hole.
  void EraseAt(std::size_t hole) {
    for (std::size_t at = Next(hole); slots_[at].key != Key{}; at = Next(at)) {
      // An entry may fill the hole unless its home lies between the hole and
      // itself (cyclically): it would then be found before reaching the hole.
      const std::size_t home = Home(slots_[at].key);
      const bool staysPut = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
      if (staysPut) continue;
      slots_[hole] = std::move(slots_[at]);
      hole = at;
    }
    slots_[hole] = Slot{};
    --used_;
  }

  // Fibonacci hashing: object addresses share their low bits and handles
  // come in runs, and the multiply spreads both over the whole table.
  std::size_t Home(Key key) const {
    std::uint64_t bits;
    if constexpr (std::is_pointer_v<Key>) bits = reinterpret_cast<std::uintptr_t>(key);
    else bits = static_cast<std::uint64_t>(key);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

  void Rehash(std::size_t size) {
    std::vector<Slot> previous = std::exchange(slots_, std::vector<Slot>(size));
    shift_ = 64;
    for (std::size_t s = size; s > 1; s /= 2) --shift_;
    for (Slot& slot : previous) {
      if (slot.key == Key{}) continue;
      std::size_t at = Home(slot.key);
      while (slots_[at].key != Key{}) at = Next(at);
      slots_[at] = std::move(slot);
    }
  }

  // A power of two in size, at most half full.
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  unsigned shift_ = 64;
};
