// A resizable array of bits, as scripts pass them (#{1..3}) and as the host's
// selection interfaces answer them.
#pragma once

#include <vector>

class BitArray {
public:
  BitArray() = default;
  explicit BitArray(int n) : bits_(n < 0 ? 0 : static_cast<std::size_t>(n)) {}

  int GetSize() const { return static_cast<int>(bits_.size()); }
  void SetSize(int n, int save = 0) {
    if (!save) bits_.assign(n < 0 ? 0 : static_cast<std::size_t>(n), false);
    else bits_.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  }
  // Reads beyond the size answer 0; writes beyond it grow the array.
  int operator[](int i) const { return i >= 0 && i < GetSize() && bits_[static_cast<std::size_t>(i)] ? 1 : 0; }
  void Set(int i) { Set(i, true); }
  void Set(int i, bool on) {
    if (i < 0) return;
    if (i >= GetSize()) bits_.resize(static_cast<std::size_t>(i) + 1);
    bits_[static_cast<std::size_t>(i)] = on;
  }
  void Clear(int i) { Set(i, false); }
  void SetAll() { bits_.assign(bits_.size(), true); }
  void ClearAll() { bits_.assign(bits_.size(), false); }
  int NumberSet() const {
    int n = 0;
    for (bool b : bits_) n += b;
    return n;
  }
  bool IsEmpty() const { return NumberSet() == 0; }
  bool operator==(const BitArray&) const = default;

private:
  std::vector<bool> bits_;
};
