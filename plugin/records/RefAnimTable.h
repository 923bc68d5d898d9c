// RefAnimTable: the RefAnims of a scene-object record (RefBase), in slot
// order. Records are made by the thousand at every load and reload, each
// with its table: room for the usual table lives in the record itself, so
// that it costs no heap block of its own. A node's walk makes about six
// RefAnims for its transform and object and two for each modifier: the room
// holds those of a node with up to two modifiers (a heap table of that many
// took more bytes, with its block's header, than the room does). A table
// that outgrows the room moves to the heap for good. Indexes are checked as
// the host's Tab checks them, with its texts.
#pragma once

#include "core/Tab.h"

#include <algorithm>

class RefAnim;

class RefAnimTable {
public:
  RefAnimTable() = default;
  // The room's address is the table's: it never moves.
  RefAnimTable(const RefAnimTable&) = delete;
  RefAnimTable& operator=(const RefAnimTable&) = delete;
  ~RefAnimTable() {
    if (data_ != room_) delete[] data_;
  }

  int Count() const { return count_; }

  RefAnim*& operator[](int i) {
    CheckIndex(i);
    return data_[i];
  }
  RefAnim* operator[](int i) const {
    CheckIndex(i);
    return data_[i];
  }

  RefAnim** begin() { return data_; }
  RefAnim** end() { return data_ + count_; }

  void Append(RefAnim* record) {
    if (count_ == capacity_) Reserve(count_ * 2);
    data_[count_++] = record;
  }
  // Deletes num entries from start, the later ones moving down.
  void Delete(int start, int num) {
    if (num <= 0) return;
    CheckIndex(start);
    const int end = std::min(count_, start + num);
    std::copy(data_ + end, data_ + count_, data_ + start);
    count_ -= end - start;
  }
  // n entries (none below 0), the new ones null.
  void SetCount(int n) {
    n = std::max(n, 0);
    if (n > capacity_) Reserve(std::max(n, count_ * 2));
    std::fill(data_ + std::min(n, count_), data_ + n, nullptr);
    count_ = n;
  }
  void ZeroCount() { count_ = 0; }

  // A copy as the host's table.
  Tab<RefAnim*> ToTab() const {
    Tab<RefAnim*> copy;
    copy.Append(count_, data_);
    return copy;
  }

private:
  static constexpr int kRoom = 10;

  void Reserve(int capacity) {
    auto** data = new RefAnim*[static_cast<std::size_t>(capacity)];
    std::copy(data_, data_ + count_, data);
    if (data_ != room_) delete[] data_;
    data_ = data;
    capacity_ = capacity;
  }
  void CheckIndex(int i) const {
    if (i < 0 || i >= count_) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  }

  RefAnim** data_ = room_;
  int count_ = 0;
  int capacity_ = kRoom;
  RefAnim* room_[kRoom];
};
