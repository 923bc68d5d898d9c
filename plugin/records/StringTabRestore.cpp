/*
 * Swaps whole deep copies of a string table in and out for undo and redo, so the tables share no
 * string.
 */
#include "StringTabRestore.h"

namespace {

void FreeStrings(StringTab& tab) {
  for (WStr* s : tab) delete s;
  tab.ZeroCount();
}

// Replaces the strings of to with new copies of those of from.
void CopyStrings(const StringTab& from, StringTab& to) {
  // from and to must be different tables, since the old strings are deleted before the copying.
  FreeStrings(to);
  to.Resize(from.Count());
  for (const WStr* s : from) to.Append(s ? new WStr(*s) : nullptr);
}

} // namespace

StringTabRestore::StringTabRestore(StringTab* live) : live_(live) { CopyStrings(*live, undo_); }

StringTabRestore::~StringTabRestore() {
  FreeStrings(undo_);
  FreeStrings(redo_);
}

void StringTabRestore::Restore(int isUndo) {
  if (isUndo) CopyStrings(*live_, redo_);
  CopyStrings(undo_, *live_);
}

void StringTabRestore::Redo() { CopyStrings(redo_, *live_); }
