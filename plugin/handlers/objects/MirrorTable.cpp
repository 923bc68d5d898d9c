/*
 * Moves a mirror between heap and in-place storage; an empty spilled_ selects the latter.
 */
#include "handlers/objects/MirrorTable.h"

#include <algorithm>

void MirrorTable::ResetSpilled(int n) {
  n = std::max(n, 0);
  if (n > kInPlace) {
    spilled_.assign(static_cast<std::size_t>(n), nullptr);
  } else {
    spilled_ = {};
    inPlace_.fill(nullptr);
  }
  count_ = n;
}
