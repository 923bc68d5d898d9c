// InlinePtrTable: a table of pointers that holds its first kRoom entries in
// itself and moves them to one heap block of its own only when it outgrows
// that room. Records are made by the thousand at every load and reload, each
// with its small tables: room for the usual count spares each a heap block.
// The calls and the bad-index error are those of the host's Tab. The table
// owns no entry; a move hands the entries over and there are no copies.
#pragma once

#include "core/Tab.h"

#include <algorithm>
#include <cstddef>
#include <utility>

template <typename T, int kRoom> class InlinePtrTable {
  static_assert(kRoom >= 1);

public:
  InlinePtrTable() = default;
  InlinePtrTable(InlinePtrTable&& other) noexcept { Take(other); }
  InlinePtrTable& operator=(InlinePtrTable&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  InlinePtrTable(const InlinePtrTable&) = delete;
  InlinePtrTable& operator=(const InlinePtrTable&) = delete;
  ~InlinePtrTable() { Release(); }

  int Count() const { return count_; }
  T*& operator[](int i) {
    CheckIndex(i);
    return data_[i];
  }
  T* operator[](int i) const {
    CheckIndex(i);
    return data_[i];
  }
  T** begin() { return data_; }
  T** end() { return data_ + count_; }
  T* const* begin() const { return data_; }
  T* const* end() const { return data_ + count_; }

  // Answers the entry's position.
  int Append(T* entry) {
    if (count_ == capacity_) Grow(count_ + 1);
    data_[count_] = entry;
    return count_++;
  }
  // Puts num entries read from entries before position at (at most Count()).
  void Insert(int at, int num, T* const* entries) {
    if (at < 0 || at > count_) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
    if (num <= 0) return;
    if (count_ + num > capacity_) Grow(count_ + num);
    std::move_backward(data_ + at, data_ + count_, data_ + count_ + num);
    std::copy(entries, entries + num, data_ + at);
    count_ += num;
  }
  // Takes up to num entries out from position start, the later ones moving
  // down.
  void Delete(int start, int num) {
    if (num <= 0) return;
    CheckIndex(start);
    const int end = std::min(count_, start + num);
    std::move(data_ + end, data_ + count_, data_ + start);
    count_ -= end - start;
  }
  // n entries (none below 0), the new ones null.
  void SetCount(int n) {
    n = std::max(n, 0);
    if (n > capacity_) Grow(n);
    std::fill(data_ + std::min(n, count_), data_ + n, nullptr);
    count_ = n;
  }
  // Keeps the block of a table that had one.
  void ZeroCount() { count_ = 0; }

  // A copy as the host's table.
  Tab<T*> ToTab() const {
    Tab<T*> copy;
    copy.Append(count_, data_);
    return copy;
  }

private:
  bool Grown() const { return data_ != room_; }
  void CheckIndex(int i) const {
    if (i < 0 || i >= count_) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  }
  void Grow(int needed) {
    const int capacity = std::max({needed, capacity_ * 2, 4});
    T** data = new T*[static_cast<std::size_t>(capacity)];
    std::copy(begin(), end(), data);
    Release();
    data_ = data;
    capacity_ = capacity;
  }
  void Release() {
    if (Grown()) delete[] data_;
  }
  // Leaves other empty, without a block.
  void Take(InlinePtrTable& other) {
    if (other.Grown()) {
      data_ = std::exchange(other.data_, other.room_);
    } else {
      data_ = room_;
      std::copy(other.room_, other.room_ + other.count_, room_);
    }
    count_ = std::exchange(other.count_, 0);
    capacity_ = std::exchange(other.capacity_, kRoom);
  }

  // room_ while the entries fit in it.
  T** data_ = room_;
  int count_ = 0;
  int capacity_ = kRoom;
  T* room_[kRoom];
};
