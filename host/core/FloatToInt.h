// Conversions of floats to int that stay defined for every float: values
// beyond int's range give its nearest end, NaN gives 0. Used wherever a float
// that may come from a file or a user becomes an int.
#pragma once

#include <cmath>
#include <limits>

// f without its fraction (towards zero).
inline int TruncToInt(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (f < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(f);
}

// f rounded to the nearest int, halves upwards.
inline int RoundToInt(float f) { return TruncToInt(std::floor(f + 0.5f)); }
