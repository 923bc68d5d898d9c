// PathByNumberRestore: the undo record of a change of a RefAnim record's path
// numbers (RefAnim::SetPathByNumber with hold, when an owner renumbers its
// records). The record is named by its handle: once it is gone, undo and redo
// do nothing.
#pragma once

#include "records/RecordPath.h"
#include "refs/RefTypes.h"
#include "undo/RestoreObj.h"

class RefAnim;

class PathByNumberRestore : public RestoreObj {
public:
  // undoNumbers: the record's numbers before the change.
  PathByNumberRestore(RefAnim* record, PathNumbers undoNumbers);

  // On a user's undo, first keeps the record's current numbers for the redo;
  // then writes the undo numbers back (without a new undo record).
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 40; }
  MSTR Description() override { return MSTR(L"PathByNumberRestore"); }

private:
  RefAnim* Record() const;

  PathNumbers undo_;
  PathNumbers redo_;
  AnimHandle record_;
};
