// MetSet: what one walk of the reference graph has met. Most walks meet a
// handful of objects, kept in place and searched; past Few they are hashed,
// so a large walk stays linear. A set kept from one walk to the next and
// cleared between them allocates nothing once warm. Internal to host/refs.
#pragma once

#include <cstddef>
#include <unordered_set>

template <class T, std::size_t Few>
class MetSet {
public:
  // Whether item was met before; it is met from now on. Every message a
  // target relays asks it: the search in place is inline and keeps no
  // registers for the hashed side, which is a call of its own.
  bool Met(const T& item) {
    if (count_ <= Few) {
      for (std::size_t i = 0; i < count_; ++i)
        if (few_[i] == item) return true;
      if (count_ < Few) {
        few_[count_++] = item;
        return false;
      }
    }
    return MetMany(item);
  }

  // Empties the set, keeping its buffers.
  void Clear() {
    if (count_ > Few) many_.clear();
    count_ = 0;
  }

private:
  // Past Few: the items met so far go to the hashed set once, and from then
  // on every item is looked for there.
  [[gnu::noinline]] bool MetMany(const T& item) {
    if (count_ <= Few) {
      many_.insert(few_, few_ + count_);
      count_ = Few + 1;
    }
    return !many_.insert(item).second;
  }

  T few_[Few];
  // The items in few_, or Few + 1 once they are hashed.
  std::size_t count_ = 0;
  std::unordered_set<T> many_;
};
