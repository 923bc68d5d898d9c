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
  // Empties the table and makes n null entries (none for n < 0). Inline
  // for a short table that was short before: every record of the kind is
  // bound with one.
  void Reset(int n) {
    if (n > kInPlace || !spilled_.empty()) return ResetSpilled(n);
    inPlace_.fill(nullptr);
    count_ = n < 0 ? 0 : n;
  }
  // Entry i, for 0 <= i < Count().
  ReferenceTarget*& operator[](int i) { return Entries()[i]; }

private:
  static constexpr int kInPlace = 2;

  // Reset for a table longer than kInPlace now or before.
  void ResetSpilled(int n);

  ReferenceTarget** Entries() { return spilled_.empty() ? inPlace_.data() : spilled_.data(); }

  std::array<ReferenceTarget*, kInPlace> inPlace_{};
  // The entries of a mirror longer than kInPlace; empty otherwise.
  std::vector<ReferenceTarget*> spilled_;
  int count_ = 0;
};
