// The host's tables. Tab<T> is the growable array the host's interfaces pass
// around; MaxSDK::Array<T> is the newer one used by argument lists. A bad index
// throws MaxSDK::OutOfRangeException with the host's own texts, which callers
// and users see verbatim.
#pragma once

#include "MaxException.h"

#include <algorithm>
#include <vector>

namespace TabTexts {
inline constexpr const wchar_t* kBadIndex = L"Invalid index passed into a Max SDK Tab::operator[]";
inline constexpr const wchar_t* kArrayAt = L"Argument index out of bounds, passed into a MaxSDK::Array::at()";
} // namespace TabTexts

template <class T>
class Tab {
public:
  Tab() = default;
  Tab(std::initializer_list<T> items) : v_(items) {}

  int Count() const { return static_cast<int>(v_.size()); }
  int length() const { return Count(); }
  bool empty() const { return v_.empty(); }

  // Growing value-initialises the new entries.
  void SetCount(int n) { v_.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  void ZeroCount() { v_.clear(); }
  void Resize(int n) { v_.reserve(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  void Shrink() { v_.shrink_to_fit(); }

  // Appends num entries read from items; answers the index of the first.
  int Append(int num, const T* items, int /*allocExtra*/ = 0) {
    const int at = Count();
    if (items && num > 0) v_.insert(v_.end(), items, items + num);
    return at;
  }
  int Append(const T& item) { v_.push_back(item); return Count() - 1; }
  int Insert(int at, int num, const T* items) {
    CheckInsert(at);
    if (items && num > 0) v_.insert(v_.begin() + at, items, items + num);
    return at;
  }
  // Deletes num entries from start; answers the new count.
  int Delete(int start, int num) {
    if (num <= 0) return Count();
    CheckIndex(start);
    const int end = std::min(Count(), start + num);
    v_.erase(v_.begin() + start, v_.begin() + end);
    return Count();
  }
  void RemoveAll(const T& item) { v_.erase(std::remove(v_.begin(), v_.end(), item), v_.end()); }
  int Find(const T& item) const {
    auto it = std::find(v_.begin(), v_.end(), item);
    return it == v_.end() ? -1 : static_cast<int>(it - v_.begin());
  }

  T& operator[](int i) { CheckIndex(i); return v_[static_cast<std::size_t>(i)]; }
  const T& operator[](int i) const { CheckIndex(i); return v_[static_cast<std::size_t>(i)]; }
  T* Addr(int i) { CheckIndex(i); return &v_[static_cast<std::size_t>(i)]; }

  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

  bool operator==(const Tab&) const = default;

private:
  void CheckIndex(int i) const {
    if (i < 0 || i >= Count()) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  }
  void CheckInsert(int i) const {
    if (i < 0 || i > Count()) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  }

  std::vector<T> v_;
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
