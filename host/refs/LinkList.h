// LinkList: the list behind a target's dependents and a maker's targets, in
// the order the entries were added. Most objects have one or two links, so
// the first Inline entries live in the object itself: a new reference
// allocates nothing for its links on either side until a list grows past
// them. A list that grew keeps its buffer. An animatable's properties are
// held the same way (most have none or one). Internal to host/refs
// (LinkIndex keeps the index of a long link list).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

template <class T, std::uint32_t Inline = 2>
class LinkList {
public:
  using iterator = T**;
  using const_iterator = T* const*;

  LinkList() = default;
  // The list's address keys its index: it never moves.
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;
  ~LinkList() {
    if (data_ != inline_) delete[] data_;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T*& operator[](std::size_t i) { return data_[i]; }
  T* operator[](std::size_t i) const { return data_[i]; }
  T*& back() { return data_[size_ - 1]; }
  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }

  void push_back(T* item) {
    if (size_ == capacity_) Grow();
    data_[size_++] = item;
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
    const std::size_t i = static_cast<std::size_t>(at - data_);
    push_back(item);
    std::rotate(data_ + i, end() - 1, end());
    return data_ + i;
  }
  // Takes every entry that is item out, the others keeping their order.
  void EraseAll(const T* item) { size_ = static_cast<std::uint32_t>(std::remove(begin(), end(), item) - begin()); }
  void EraseNulls() { EraseAll(nullptr); }

private:
  void Grow() {
    const std::uint32_t capacity = capacity_ * 2;
    T** data = new T*[capacity];
    std::copy(begin(), end(), data);
    if (data_ != inline_) delete[] data_;
    data_ = data;
    capacity_ = capacity;
  }

  T* inline_[Inline] = {};
  T** data_ = inline_;
  // 32 bits each: a list beside every object of the scene stays small.
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = Inline;
};
