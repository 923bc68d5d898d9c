// LinkList: the list behind a target's dependents and a maker's targets, in
// the order the entries were added. Most objects have a few links, so the
// first Inline entries live in the object itself, sharing their room with the
// pointer to a grown buffer: a new reference allocates nothing for its links
// on either side until a list grows past them, and a list costs the object
// no more than a pointer, its inline entries and two counts. A list that
// grows takes room for kFirstGrowth entries at once: those that outgrow the
// inline ones (a node's own references, a record's tracked animatables) end
// mostly within it, so they allocate once, from the host's heap as the
// objects do (core/BlockHeap.h): a merge grows thousands of lists and a
// deletion frees them. A list that grew keeps its buffer. An object of a
// kind that always holds more than the inline entries (a node's transform,
// object, material and layer) lends its list room of its own for them
// instead, sized to all it can hold, so that it allocates nothing either. An
// animatable's properties are held the same way (most have none or one).
// Internal to host/refs (LinkIndex keeps the index of a long link list).
#pragma once

#include "core/BlockHeap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class T, std::uint32_t Inline = 3>
class LinkList {
public:
  using iterator = T**;
  using const_iterator = T* const*;

  LinkList() = default;
  // The list's address keys its index: it never moves.
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;
  ~LinkList() {
    if (Owned()) BlockHeap::Free(heap_);
  }

  // Makes the empty list keep its entries in room (capacity entries, more
  // than Inline, owned by the list's owner and living as long as the list)
  // until it outgrows it.
  void Lend(T** room, std::uint32_t capacity) {
    heap_ = room;
    capacity_ = capacity | kLent;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T*& operator[](std::size_t i) { return Data()[i]; }
  T* operator[](std::size_t i) const { return Data()[i]; }
  T*& back() { return Data()[size_ - 1]; }
  iterator begin() { return Data(); }
  iterator end() { return Data() + size_; }
  const_iterator begin() const { return Data(); }
  const_iterator end() const { return Data() + size_; }

  // The first entry that is item, or end(). A plain walk: lists this long
  // are short (LinkIndex indexes the long ones), mostly one to a few
  // entries, where the library's unrolled search costs more than it saves.
  iterator find(const T* item) {
    iterator at = begin();
    for (const iterator last = end(); at != last && *at != item;) ++at;
    return at;
  }
  const_iterator find(const T* item) const {
    const_iterator at = begin();
    for (const const_iterator last = end(); at != last && *at != item;) ++at;
    return at;
  }

  // An inline list, as most are, is told apart by its capacity alone, and
  // then its room is known without a second test.
  void push_back(T* item) {
    const std::uint32_t at = size_;
    if (capacity_ == Inline) {
      if (at == Inline) return GrowAndPush(item);
      inline_[at] = item;
    } else {
      if (at == Capacity()) return GrowAndPush(item);
      heap_[at] = item;
    }
    size_ = at + 1;
  }
  // Room for capacity entries, in one buffer of the host's heap.
  void reserve(std::size_t capacity) {
    if (capacity > Capacity()) Grow(static_cast<std::uint32_t>(capacity));
  }
  void pop_back() { --size_; }
  // Keeps the buffer.
  void clear() { size_ = 0; }
  iterator erase(iterator at) {
    std::copy(at + 1, end(), at);
    --size_;
    return at;
  }
  iterator insert(iterator at, T* item) {
    const std::size_t i = static_cast<std::size_t>(at - Data());
    push_back(item);
    std::rotate(Data() + i, end() - 1, end());
    return Data() + i;
  }
  // Takes every entry that is item out, the others keeping their order.
  void EraseAll(const T* item) { size_ = static_cast<std::uint32_t>(std::remove(begin(), end(), item) - begin()); }
  void EraseNulls() { EraseAll(nullptr); }
  // Takes the first count entries out.
  void EraseFront(std::size_t count) {
    std::copy(begin() + count, end(), begin());
    size_ -= static_cast<std::uint32_t>(count);
  }

private:
  // Lists that outgrow their inline entries mostly stay within this many.
  static constexpr std::uint32_t kFirstGrowth = 8;
  // Marks a capacity whose buffer is room lent by the owner (see Lend), not
  // the list's own.
  static constexpr std::uint32_t kLent = 1u << 31;

  bool Grown() const { return capacity_ != Inline; }
  // A lent room's capacity carries kLent; an inline list's is Inline.
  bool Owned() const { return Grown() && !(capacity_ & kLent); }
  std::uint32_t Capacity() const { return capacity_ & ~kLent; }
  T** Data() { return Grown() ? heap_ : inline_; }
  T* const* Data() const { return Grown() ? heap_ : inline_; }

  // Out of line: most appends find room, and need no frame then.
  [[gnu::noinline]] void GrowAndPush(T* item) {
    Grow(Grown() ? Capacity() * 2 : std::max(kFirstGrowth, Inline * 2));
    heap_[size_++] = item;
  }
  void Grow(std::uint32_t capacity) {
    T** data = static_cast<T**>(BlockHeap::Allocate(capacity * sizeof(T*)));
    // Most lists that grow leave their inline entries: all of them are
    // copied, a size known here, in a few moves instead of a library call.
    if (Grown()) std::copy(begin(), end(), data);
    else std::memcpy(data, inline_, sizeof inline_);
    if (Owned()) BlockHeap::Free(heap_);
    heap_ = data;
    capacity_ = capacity;
  }

  // 32 bits each: a list beside every object of the scene stays small. The
  // counts come before the entries, so that a list of none or one entry,
  // as most are, is read in one run, and a target's dependents lie nearer
  // its handle and flags, which the walks over dependents read with them.
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = Inline;
  union {
    T* inline_[Inline] = {};
    T** heap_;
  };
};
