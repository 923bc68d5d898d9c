// The host's tables. Tab<T> is the growable array the host's interfaces pass
// around; MaxSDK::Array<T> is the newer one used by argument lists. A bad index
// throws MaxSDK::OutOfRangeException with the host's own texts, which callers
// and users see verbatim.
#pragma once

#include "MaxException.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace TabTexts {
inline constexpr const wchar_t* kBadIndex = L"Invalid index passed into a Max SDK Tab::operator[]";
inline constexpr const wchar_t* kArrayAt = L"Argument index out of bounds, passed into a MaxSDK::Array::at()";
} // namespace TabTexts

// A Tab is one pointer, as the platform's is: null while the table has no
// room, else a heap block holding the count, the capacity and the entries. A
// record keeps many tables that stay empty all its life; those cost a word
// each and no block.
template <class T>
class Tab {
public:
  Tab() = default;
  Tab(std::initializer_list<T> items) { Append(static_cast<int>(items.size()), items.begin()); }
  Tab(const Tab& other) { Append(other.Count(), other.begin()); }
  Tab(Tab&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  Tab& operator=(const Tab& other) {
    if (this != &other) {
      Tab copy(other);
      std::swap(block_, copy.block_);
    }
    return *this;
  }
  Tab& operator=(Tab&& other) noexcept {
    Tab gone(std::move(other));
    std::swap(block_, gone.block_);
    return *this;
  }
  ~Tab() { Free(); }

  int Count() const { return block_ ? block_->count : 0; }
  int length() const { return Count(); }
  bool empty() const { return Count() == 0; }

  // Growing value-initialises the new entries.
  void SetCount(int n) {
    if (n < 0) n = 0;
    const int count = Count();
    if (n < count) {
      std::destroy(Data() + n, Data() + count);
      block_->count = n;
      return;
    }
    if (n == count) return;
    if (n > Capacity()) Reallocate(std::max(n, count + count));
    std::uninitialized_value_construct(Data() + count, Data() + n);
    block_->count = n;
  }
  void ZeroCount() { SetCount(0); }
  void Resize(int n) {
    if (n > Capacity()) Reallocate(n);
  }
  void Shrink() {
    if (Count() < Capacity()) Reallocate(Count());
  }

  // Appends num entries read from items; answers the index of the first.
  int Append(int num, const T* items, int /*allocExtra*/ = 0) {
    const int at = Count();
    if (items && num > 0) Insert(at, num, items);
    return at;
  }
  int Append(const T& item) {
    const int count = Count();
    if (count < Capacity()) {
      ::new (static_cast<void*>(Data() + count)) T(item);
    } else {
      // item may be an entry of this table: copy it before the old block goes.
      Block* grown = Allocate(std::max(1, count + count));
      ::new (static_cast<void*>(DataOf(grown) + count)) T(item);
      MoveInto(grown, count);
    }
    return block_->count++;
  }
  int Insert(int at, int num, const T* items) {
    CheckInsert(at);
    if (!items || num <= 0) return at;
    const int count = Count();
    if (count + num > Capacity()) {
      Block* grown = Allocate(std::max(count + num, count + count));
      T* out = DataOf(grown);
      std::uninitialized_copy(items, items + num, out + at);
      std::uninitialized_move(Data(), Data() + at, out);
      std::uninitialized_move(Data() + at, Data() + count, out + at + num);
      std::destroy(Data(), Data() + count);
      ::operator delete(block_);
      block_ = grown;
    } else {
      T* data = Data();
      // Open a gap of num entries at at: the tail moves up, the part of
      // the gap past the old end is raw storage.
      const int tail = count - at;
      const int intoRaw = std::min(tail, num);
      std::uninitialized_move(data + count - intoRaw, data + count, data + count + num - intoRaw);
      std::move_backward(data + at, data + count - intoRaw, data + count);
      const int overLive = std::min(num, tail);
      std::copy(items, items + overLive, data + at);
      std::uninitialized_copy(items + overLive, items + num, data + at + overLive);
    }
    block_->count = count + num;
    return at;
  }
  // Deletes num entries from start; answers the new count.
  int Delete(int start, int num) {
    if (num <= 0) return Count();
    CheckIndex(start);
    const int count = Count();
    const int end = std::min(count, start + num);
    T* data = Data();
    std::move(data + end, data + count, data + start);
    std::destroy(data + count - (end - start), data + count);
    block_->count = count - (end - start);
    return block_->count;
  }
  void RemoveAll(const T& item) {
    if (!block_) return;
    T* kept = std::remove(Data(), Data() + Count(), item);
    SetCount(static_cast<int>(kept - Data()));
  }
  int Find(const T& item) const {
    const T* it = std::find(begin(), end(), item);
    return it == end() ? -1 : static_cast<int>(it - begin());
  }

  T& operator[](int i) { CheckIndex(i); return Data()[i]; }
  const T& operator[](int i) const { CheckIndex(i); return Data()[i]; }
  T* Addr(int i) { CheckIndex(i); return Data() + i; }

  T* begin() { return Data(); }
  T* end() { return Data() + Count(); }
  const T* begin() const { return Data(); }
  const T* end() const { return Data() + Count(); }

  bool operator==(const Tab& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
  struct Block {
    int count;
    int capacity;
  };
  static_assert(alignof(T) <= alignof(std::max_align_t), "a Tab's entries sit in a plain heap block");
  static constexpr std::size_t kDataOffset = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);

  static T* DataOf(Block* block) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(block) + kDataOffset);
  }
  T* Data() const { return block_ ? DataOf(block_) : nullptr; }
  int Capacity() const { return block_ ? block_->capacity : 0; }

  static Block* Allocate(int capacity) {
    auto* block = static_cast<Block*>(::operator new(kDataOffset + sizeof(T) * static_cast<std::size_t>(capacity)));
    block->count = 0;
    block->capacity = capacity;
    return block;
  }
  // Moves the count live entries into grown, frees the old block and keeps
  // grown (its count still to be set by the caller when it added entries).
  void MoveInto(Block* grown, int count) {
    if (block_) {
      std::uninitialized_move(Data(), Data() + count, DataOf(grown));
      std::destroy(Data(), Data() + count);
      ::operator delete(block_);
    }
    grown->count = count;
    block_ = grown;
  }
  // A block of exactly capacity entries (none: no block) for the live ones.
  void Reallocate(int capacity) {
    const int count = Count();
    if (capacity == 0) {
      Free();
      return;
    }
    MoveInto(Allocate(capacity), count);
  }
  void Free() {
    if (!block_) return;
    std::destroy(Data(), Data() + Count());
    ::operator delete(block_);
    block_ = nullptr;
  }

  void CheckIndex(int i) const {
    if (i < 0 || i >= Count()) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  }
  void CheckInsert(int i) const {
    if (i < 0 || i > Count()) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  }

  Block* block_ = nullptr;
};

namespace MaxSDK {

template <class T>
class Array {
public:
  Array() = default;
  Array(std::initializer_list<T> items) : v_(items) {}

  std::size_t length() const { return v_.size(); }
  bool isEmpty() const { return v_.empty(); }
  void append(const T& item) { v_.push_back(item); }
  void setLengthUsed(std::size_t n) { v_.resize(n); }
  void removeAll() { v_.clear(); }

  T& at(std::size_t i) { Check(i); return v_[i]; }
  const T& at(std::size_t i) const { Check(i); return v_[i]; }
  T& operator[](std::size_t i) { return at(i); }
  const T& operator[](std::size_t i) const { return at(i); }

  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

private:
  void Check(std::size_t i) const {
    if (i >= v_.size()) throw OutOfRangeException(TabTexts::kArrayAt);
  }

  std::vector<T> v_;
};

} // namespace MaxSDK
