// SlotList: an ordered list of items that each know their slot in it, so
// that taking one out costs no search. It holds a node's children (the root
// of a flat scene has tens of thousands) and the scene's selection.
//
// An item taken out leaves an empty slot; the holes are closed in one pass
// the next time a position is asked for, so taking out many items between
// two such questions (a deletion of many siblings) costs one pass in all.
// Items taken from either end leave no hole, and the room freed at the front
// takes items put back there: undoing deletions made front first puts the
// items back last first, each at position 0.
//
// Slot::Of(item) is the item's own slot number for lists of this kind: -1
// outside any, so an item is in at most one list of a kind at a time.
#pragma once

#include "core/BlockHeap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

template <class T, class Slot>
class SlotList {
public:
  int Count() const { return static_cast<int>(slots_.size() - front_ - holes_); }
  bool Empty() const { return Count() == 0; }

  // Item i, or null out of range.
  T* At(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    Close();
    return slots_[front_ + static_cast<std::size_t>(i)];
  }

  // The position of item (which is in this list) among the items.
  int IndexOf(T* item) {
    Close();
    return Slot::Of(item) - static_cast<int>(front_);
  }

  // Puts item (in no list) at position at; at the end for -1 or past it.
  void Insert(T* item, int at) {
    if (at < 0 || at >= Count()) {
      // A first item makes room for a few more: growing one at a time would
      // take a block for one, then two, then four.
      if (slots_.capacity() == 0) slots_.reserve(kFirstRoom);
      Slot::Of(item) = static_cast<int>(slots_.size());
      slots_.push_back(item);
      return;
    }
    Close();
    if (at == 0) {
      if (front_ == 0) {
        // Room at the front as large as the list: items put back at the front
        // one by one move the rest once per doubling, not once each.
        const std::size_t room = slots_.size();
        slots_.insert(slots_.begin(), room, nullptr);
        front_ = static_cast<std::uint32_t>(room);
        Renumber(front_);
      }
      --front_;
      slots_[front_] = item;
      Slot::Of(item) = static_cast<int>(front_);
      return;
    }
    const std::size_t to = front_ + static_cast<std::size_t>(at);
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(to), item);
    Renumber(to);
  }

  // Takes item (which is in this list) out.
  void Remove(T* item) {
    const auto at = static_cast<std::size_t>(Slot::Of(item));
    Slot::Of(item) = -1;
    slots_[at] = nullptr;
    if (at == front_) {
      ++front_;
      for (; front_ < slots_.size() && !slots_[front_]; ++front_) --holes_;
    } else if (at + 1 == slots_.size()) {
      slots_.pop_back();
      for (; slots_.size() > front_ && !slots_.back(); slots_.pop_back()) --holes_;
    } else {
      ++holes_;
    }
    if (front_ == slots_.size()) {
      slots_.clear();
      front_ = 0;
    }
  }

  // Takes every item out.
  void Clear() {
    for (T* item : slots_)
      if (item) Slot::Of(item) = -1;
    slots_.clear();
    front_ = 0;
    holes_ = 0;
  }

  // Makes items (each in no list of this kind, or in this one) the list.
  void Assign(const std::vector<T*>& items) {
    Clear();
    slots_.reserve(items.size());
    for (T* item : items) Insert(item, -1);
  }

  // The items in order.
  std::vector<T*> Items() const {
    std::vector<T*> items;
    items.reserve(static_cast<std::size_t>(Count()));
    ForEach([&](T* item) { items.push_back(item); });
    return items;
  }

  // Calls visit(item) for each item in order; visit must not change the list.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (std::size_t i = front_; i < slots_.size(); ++i)
      if (T* item = slots_[i]) visit(item);
  }
  // The same until visit answers false; answers whether it never did.
  template <class Visit>
  bool AllOf(Visit&& visit) const {
    for (std::size_t i = front_; i < slots_.size(); ++i)
      if (T* item = slots_[i]; item && !visit(item)) return false;
    return true;
  }

private:
  static constexpr std::size_t kFirstRoom = 4;

  // Closes the holes (and drops the room at the front with them).
  void Close() {
    if (holes_ == 0) return;
    slots_.erase(std::remove(slots_.begin(), slots_.end(), nullptr), slots_.end());
    front_ = 0;
    holes_ = 0;
    Renumber(0);
  }

  void Renumber(std::size_t from) {
    for (std::size_t i = from; i < slots_.size(); ++i) Slot::Of(slots_[i]) = static_cast<int>(i);
  }

  // From the host's heap: most lists are short and made with their node.
  std::vector<T*, BlockHeap::Allocator<T*>> slots_;
  std::uint32_t front_ = 0; // the slots before it are empty room
  std::uint32_t holes_ = 0; // empty slots from front_ on
};
