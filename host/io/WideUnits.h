// The wide strings of a scene file as their bytes lie: 32-bit little-endian
// units ending at a null unit or at the chunk's end. The chunk reader's
// string reads and a node's lent name scan and copy them alike.
#pragma once

#include "core/HostTypes.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace WideUnits {

inline ULONG At(const BYTE* at) {
  return static_cast<ULONG>(at[0]) | static_cast<ULONG>(at[1]) << 8 | static_cast<ULONG>(at[2]) << 16 |
         static_cast<ULONG>(at[3]) << 24;
}

inline bool IsScalarValue(ULONG unit) { return unit < 0xD800 || (unit > 0xDFFF && unit <= 0x10FFFF); }

// Where the characters from first stop: at the first unit that is null or
// no character, or at last (past the last whole unit).
inline const BYTE* ScanCharacters(const BYTE* first, const BYTE* last) {
  const BYTE* at = first;
  for (; at != last; at += 4) {
    const ULONG unit = At(at);
    // Text lies mostly below the surrogates: one comparison passes such a
    // unit, and stops at the null unit too.
    if (unit - 1 >= 0xD7FF && (unit == 0 || !IsScalarValue(unit))) break;
  }
  return at;
}

// Copies count units from from, checked by ScanCharacters, to out.
inline void Copy(wchar_t* out, const BYTE* from, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little && sizeof(wchar_t) == 4) {
    // The units checked by the scan are the string's characters as they lie in memory.
    if (count) std::memcpy(out, from, count * 4);
  } else {
    for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<wchar_t>(At(from + 4 * k));
  }
}

} // namespace WideUnits
