// NodeNameTable: the names the load's node matching looks records up by,
// each with a small entry. Every key is copied once into one buffer that the
// table owns, so a record renamed while the match runs (a record's Update may
// rename it) leaves the table as it was built, and the table costs a handful
// of blocks however many names it holds. Open addressing over the buffer;
// nothing is ever removed. Used by MatchNodes (LoadReference.cpp).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

template <class Entry>
class NodeNameTable {
public:
  // Room for expected names without growing.
  explicit NodeNameTable(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.assign(capacity, kEmpty);
    keys_.reserve(expected);
    entries_.reserve(expected);
  }

  // The entry of name, or null while name has none. An entry stays where it
  // is until the next Insert.
  Entry* Find(std::wstring_view name) {
    const int at = slots_[SlotOf(name, Hash(name))];
    return at == kEmpty ? nullptr : &entries_[static_cast<std::size_t>(at)];
  }

  // The entry of name, made (value-initialised) at the first call.
  Entry& Insert(std::wstring_view name) {
    const std::size_t hash = Hash(name);
    std::size_t slot = SlotOf(name, hash);
    if (slots_[slot] == kEmpty) {
      if ((keys_.size() + 1) * 2 > slots_.size()) {
        Grow();
        slot = SlotOf(name, hash);
      }
      slots_[slot] = static_cast<int>(keys_.size());
      keys_.push_back(Key{hash, chars_.size(), name.size()});
      chars_.insert(chars_.end(), name.begin(), name.end());
      entries_.emplace_back();
    }
    return entries_[static_cast<std::size_t>(slots_[slot])];
  }

private:
  static constexpr int kEmpty = -1;
  struct Key {
    std::size_t hash;
    std::size_t offset; // into chars_
    std::size_t length;
  };

  static std::size_t Hash(std::wstring_view name) { return std::hash<std::wstring_view>{}(name); }

  std::wstring_view KeyText(const Key& key) const { return {chars_.data() + key.offset, key.length}; }

  // The slot that holds name, or the empty slot where it would go.
  std::size_t SlotOf(std::wstring_view name, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const int at = slots_[slot];
      if (at == kEmpty) return slot;
      const Key& key = keys_[static_cast<std::size_t>(at)];
      if (key.hash == hash && KeyText(key) == name) return slot;
    }
  }

  void Grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      std::size_t slot = keys_[i].hash & mask;
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
      slots_[slot] = static_cast<int>(i);
    }
  }

  std::vector<wchar_t> chars_;
  std::vector<Key> keys_;      // by entry
  std::vector<Entry> entries_; // by entry
  std::vector<int> slots_;     // entry index, or kEmpty
};
