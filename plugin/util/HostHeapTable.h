// HostHeapTable: a growing table of plain values (trivially copyable, zero
// when made) in one block of the host's heap for scene objects, for the
// plug-in's tables that records rebuild and copy by the thousand. A standard
// vector with an allocator of its own fills and copies its values one at a
// time; this table zeroes new values and copies the table as bytes.
#pragma once

#include "refs/Animatable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename T> class HostHeapTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "the values are filled and copied as bytes");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the host's blocks are aligned as operator new aligns");

public:
  HostHeapTable() noexcept = default;
  ~HostHeapTable() { Animatable::operator delete(data_); }
  HostHeapTable(const HostHeapTable&) = delete;
  HostHeapTable& operator=(const HostHeapTable&) = delete;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  T& back() { return data_[size_ - 1]; }

  // Makes the table size values long; the values added are all zero. The
  // room at least doubles when it grows.
  void resize(std::size_t size) {
    if (size > capacity_) Grow(size);
    for (std::size_t i = size_; i < size; ++i) data_[i] = T{};
    size_ = size;
  }
  // Appends a zero value.
  void emplace_back() {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = T{};
  }
  // Empties the table, keeping its block.
  void clear() { size_ = 0; }
  void swap(HostHeapTable& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  // The values from first to last, in a block of exactly their number when
  // the table's own is too small. Throws only while it allocates, with the
  // table as it was.
  void assign(const T* first, const T* last) {
    const auto count = static_cast<std::size_t>(last - first);
    if (count > capacity_) {
      T* block = static_cast<T*>(Animatable::operator new(count * sizeof(T)));
      Animatable::operator delete(data_);
      data_ = block;
      capacity_ = count;
    }
    if (count > 0) std::memcpy(data_, first, count * sizeof(T));
    size_ = count;
  }

private:
  void Grow(std::size_t size) {
    const std::size_t room = std::max(size, capacity_ * 2);
    T* block = static_cast<T*>(Animatable::operator new(room * sizeof(T)));
    if (size_ > 0) std::memcpy(block, data_, size_ * sizeof(T));
    Animatable::operator delete(data_);
    data_ = block;
    capacity_ = room;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
