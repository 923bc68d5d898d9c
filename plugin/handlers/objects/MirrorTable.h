// MirrorTable: the targets a mirroring record (RefAnimWithRefs and its
// kinds) references besides its animatable, in reference order. Most
// objects have one or two targets worth mirroring (their own parameter
// blocks), and the records are made by the thousand: those live in the
// record itself, a longer mirror in one heap block.
#pragma once

#include <array>
#include <vector>

class ReferenceTarget;

class MirrorTable {
public:
  MirrorTable() = default;
  MirrorTable(const MirrorTable&) = delete;
  MirrorTable& operator=(const MirrorTable&) = delete;

  int Count() const { return count_; }
  // Empties the table and makes n null entries (none for n < 0).
  void Reset(int n);
  // Entry i, for 0 <= i < Count().
  ReferenceTarget*& operator[](int i) { return Entries()[i]; }

private:
  static constexpr int kInPlace = 2;

  ReferenceTarget** Entries() { return spilled_.empty() ? inPlace_.data() : spilled_.data(); }

  std::array<ReferenceTarget*, kInPlace> inPlace_{};
  // The entries of a mirror longer than kInPlace; empty otherwise.
  std::vector<ReferenceTarget*> spilled_;
  int count_ = 0;
};
