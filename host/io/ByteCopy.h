// A copy of a few bytes, as the chunk reader and writer make for every value:
// lengths up to 32 are copied without a call to memcpy.
#pragma once

#include "core/HostTypes.h"

#include <cstddef>
#include <cstring>

inline void CopyBytes(BYTE* to, const BYTE* from, std::size_t n) {
  // Copies of a known size take no call, and two that overlap cover any
  // length between one and two times theirs.
  if (n == 4) {
    std::memcpy(to, from, 4);
  } else if (n == 1) {
    *to = *from;
  } else if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n > 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n) {
    std::memcpy(to, from, n);
  }
}
