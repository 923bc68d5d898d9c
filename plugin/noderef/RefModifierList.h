// RefModifierList: one of a RefNode's modifier lists (RefNode.h), its
// entries in list order. The entries belong to the record, never to the list:
// dropping or clearing the list frees none of them (FreeRefModifiers does).
// A record is made for every merged node on each load, and most nodes carry
// one modifier or none in each space: the first entry is held in the list
// itself, so that such a list takes no heap block of its own; a longer list
// keeps all its entries in one block. The calls and the bad-index error are
// those of the host's table.
#pragma once

#include "core/Tab.h"

#include <algorithm>
#include <utility>

class RefModifier;

class RefModifierList {
public:
  RefModifierList() = default;
  // Moves hand the entries over; a copy would share them, so there is none
  // (CopyRefModifiers makes deep copies).
  RefModifierList(RefModifierList&& other) noexcept { Take(other); }
  RefModifierList& operator=(RefModifierList&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  RefModifierList(const RefModifierList&) = delete;
  RefModifierList& operator=(const RefModifierList&) = delete;
  ~RefModifierList() { Release(); }

  int Count() const { return count_; }
  RefModifier*& operator[](int i) {
    CheckIndex(i);
    return Data()[i];
  }
  RefModifier* operator[](int i) const {
    CheckIndex(i);
    return Data()[i];
  }
  RefModifier** begin() { return Data(); }
  RefModifier** end() { return Data() + count_; }
  RefModifier* const* begin() const { return Data(); }
  RefModifier* const* end() const { return Data() + count_; }

  // Answers the entry's position.
  int Append(RefModifier* entry) {
    if (count_ == capacity_) Grow(count_ + 1);
    Data()[count_] = entry;
    return count_++;
  }
  // Puts num entries read from entries before position at (at most Count()).
  void Insert(int at, int num, RefModifier* const* entries) {
    if (at < 0 || at > count_) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
    if (num <= 0) return;
    if (count_ + num > capacity_) Grow(count_ + num);
    RefModifier** data = Data();
    std::move_backward(data + at, data + count_, data + count_ + num);
    std::copy(entries, entries + num, data + at);
    count_ += num;
  }
  // Takes up to num entries out from position start.
  void Delete(int start, int num) {
    if (num <= 0) return;
    CheckIndex(start);
    RefModifier** data = Data();
    const int end = std::min(count_, start + num);
    std::move(data + end, data + count_, data + start);
    count_ -= end - start;
  }
  // Keeps the block of a list that had one.
  void ZeroCount() { count_ = 0; }

private:
  bool Grown() const { return capacity_ > 1; }
  RefModifier** Data() { return Grown() ? heap_ : &first_; }
  RefModifier* const* Data() const { return Grown() ? heap_ : &first_; }
  void CheckIndex(int i) const {
    if (i < 0 || i >= count_) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  }
  void Grow(int needed) {
    const int capacity = std::max({needed, capacity_ * 2, 4});
    auto** data = new RefModifier*[static_cast<std::size_t>(capacity)];
    std::copy(begin(), end(), data);
    Release();
    heap_ = data;
    capacity_ = capacity;
  }
  void Release() {
    if (Grown()) delete[] heap_;
  }
  // Leaves other empty, without a block.
  void Take(RefModifierList& other) {
    if (other.Grown()) heap_ = other.heap_;
    else first_ = other.first_;
    count_ = std::exchange(other.count_, 0);
    capacity_ = std::exchange(other.capacity_, 1);
    other.first_ = nullptr;
  }

  union {
    RefModifier* first_ = nullptr;
    RefModifier** heap_;
  };
  int count_ = 0;
  int capacity_ = 1;
};
