// Validity intervals over the host's time line.
#pragma once

#include "HostTypes.h"

#include <algorithm>

class Interval {
public:
  constexpr Interval() = default; // empty
  constexpr Interval(TimeValue start, TimeValue end) : start_(start), end_(end) {}

  constexpr TimeValue Start() const { return start_; }
  constexpr TimeValue End() const { return end_; }
  constexpr void Set(TimeValue s, TimeValue e) { start_ = s; end_ = e; }
  constexpr void SetEmpty() { start_ = TIME_NegInfinity; end_ = TIME_NegInfinity; }
  // Only this exact pair counts as empty: an interval set with its start after its end, such as
  // (10, 0), is not Empty, though InInterval still answers false for every time.
  constexpr bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
  constexpr bool InInterval(TimeValue t) const { return !Empty() && t >= start_ && t <= end_; }
  constexpr Interval& operator&=(const Interval& o) {
    // Both ends are inclusive, so [0, 10] and [10, 20] still share [10, 10], while [0, 10] and
    // [11, 20] become empty.
    if (Empty() || o.Empty() || o.start_ > end_ || o.end_ < start_) SetEmpty();
    else { start_ = std::max(start_, o.start_); end_ = std::min(end_, o.end_); }
    return *this;
  }
  constexpr bool operator==(const Interval&) const = default;

private:
  TimeValue start_ = TIME_NegInfinity;
  TimeValue end_ = TIME_NegInfinity;
};

// Intersecting with it changes nothing, so a chain of &= can start from it; one started from NEVER
// stays empty.
inline constexpr Interval FOREVER{TIME_NegInfinity, TIME_PosInfinity};
inline constexpr Interval NEVER{};
