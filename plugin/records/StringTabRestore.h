// Undo record of a table of owned wide strings (the helper's names of nodes to
// delete, the name lists of some record kinds). Create it only while the
// host's hold is recording, hand it to the hold, and only then change the
// table: the record snapshots the table as it is when it is created.
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"
#include "undo/RestoreObj.h"

// A table of wide strings that its holder owns and deletes.
using StringTab = Tab<WStr*>;

class StringTabRestore : public RestoreObj {
public:
  // Takes a deep copy of *live as the undo snapshot; live stays the caller's.
  explicit StringTabRestore(StringTab* live);
  ~StringTabRestore() override;
  StringTabRestore(const StringTabRestore&) = delete;
  StringTabRestore& operator=(const StringTabRestore&) = delete;

  // On a user's undo, first snapshots the live table for the redo; then the
  // live table becomes a copy of the undo snapshot.
  void Restore(int isUndo) override;
  // The live table becomes a copy of the redo snapshot.
  void Redo() override;
  int Size() override { return 40; }

private:
  StringTab undo_;
  StringTab redo_;
  StringTab* live_;
};
