/*
 * Handles tables of raw owning pointers, in which null entries are allowed and match no string.
 */
#include "util/StringTabUtils.h"

StringTab CopyStringTab(const StringTab& source) {
  StringTab copy;
  for (const WStr* s : source) copy.Append(s ? new WStr(*s) : nullptr);
  return copy;
}

void ClearStringTab(StringTab& table) {
  for (WStr* s : table) delete s;
  table.ZeroCount();
}

int FindStringInTab(const StringTab& table, const WStr& s) {
  for (int i = table.Count() - 1; i >= 0; --i)
    if (table[i] && *table[i] == s) return i;
  return -1;
}

void RemoveStringFromTab(StringTab& table, const WStr& s) {
  // Backward, so that a removal shifts only entries already checked. s must not be a string of
  // this table, since it is compared again after a delete.
  for (int i = table.Count() - 1; i >= 0; --i) {
    if (!table[i] || !(*table[i] == s)) continue;
    delete table[i];
    table.Delete(i, 1);
  }
}
