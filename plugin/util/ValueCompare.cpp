/*
 * Compares without tolerance, so even a rounding difference counts as a change.
 */
#include "util/ValueCompare.h"

bool EqualMatrices(const Matrix3& a, const Matrix3& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!(a.m[r][c] == b.m[r][c])) return false;
  return true;
}

bool EqualIntTabs(const Tab<int>& a, const Tab<int>& b) { return a == b; }
