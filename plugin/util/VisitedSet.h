// VisitedSet: the set of objects a walk over the dependency graph has met
// already. Most walks meet a handful of objects (a node, its object, a
// level or two of its stack), so the first ones are kept in place and
// searched, and the walk allocates nothing; past that a hash set takes
// over, so that large graphs stay linear. The hash set is made only then,
// and the places are written before they are read: a walk of a few objects
// pays neither a set's making and emptying nor the zeroing of every place.
// Used by the node records' searches of the scene's dependents
// (SharedModStacks.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_set>

template <class T, std::size_t InPlace = 16>
class VisitedSet {
public:
  // Adds item; answers whether it was not in the set yet.
  bool Insert(T* item) {
    if (!hashed_) {
      for (std::size_t i = 0; i < count_; ++i)
        if (inPlace_[i] == item) return false;
      if (count_ < InPlace) {
        inPlace_[count_++] = item;
        return true;
      }
      hashed_ = std::make_unique<std::unordered_set<const void*>>(inPlace_.begin(), inPlace_.end());
    }
    return hashed_->insert(item).second;
  }
  // Whether the object at item's address was added: a walk asks it with a
  // base-class pointer (one sharing the object's address) before it asks
  // the object whether it is a T at all.
  bool Contains(const void* item) const {
    if (hashed_) return hashed_->count(item) != 0;
    for (std::size_t i = 0; i < count_; ++i)
      if (inPlace_[i] == item) return true;
    return false;
  }

private:
  // The first count_ are the objects met; the rest is not written yet.
  std::array<T*, InPlace> inPlace_;
  std::size_t count_ = 0;
  // By address, so that Contains can be asked with any pointer to the object.
  std::unique_ptr<std::unordered_set<const void*>> hashed_;
};
