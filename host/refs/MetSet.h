// MetSet: what one walk of the reference graph has met. Most walks meet a
// handful of objects, kept in place and searched; past Few they are hashed,
// so a large walk stays linear. A set kept from one walk to the next and
// cleared between them allocates nothing once warm. Internal to host/refs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

template <class T, std::size_t Few>
class MetSet {
public:
  // Whether item was met before; it is met from now on.
  bool Met(const T& item) {
    if (many_.empty()) {
      if (std::find(few_.begin(), few_.end(), item) != few_.end()) return true;
      if (few_.size() < Few) {
        few_.push_back(item);
        return false;
      }
      many_.insert(few_.begin(), few_.end());
    }
    return !many_.insert(item).second;
  }

  // Empties the set, keeping its buffers.
  void Clear() {
    few_.clear();
    if (!many_.empty()) many_.clear();
  }

private:
  std::vector<T> few_;
  std::unordered_set<T> many_;
};
