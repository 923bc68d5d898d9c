// ListCtrlRestore: the undo record of a list controller record's tables,
// put on the hold when the record learns an entry added, removed or
// exchanged. Undo and redo give the record back the renamed, deleted, added
// and watched entries of before and after the change; the active fields, the
// override bits and the record's other references are not its business.
//
// The record and the controllers are named by handle: a record that is gone
// is left alone, and a controller that is gone comes back as an empty entry
// instead of a dangling one.
#pragma once

#include "handlers/rigs/ListCtrlTables.h"
#include "refs/RefTypes.h"
#include "undo/RestoreObj.h"

class RefAnimListCtrl;

class ListCtrlRestore : public RestoreObj {
public:
  // The record's tables as they are now are what undo gives back.
  explicit ListCtrlRestore(RefAnimListCtrl* record);

  // On a user's undo the record's current tables are kept for the redo
  // first.
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;
  MSTR Description() override { return MSTR(L"ListCtrlRestore"); }

private:
  // The tables with each controller by handle.
  struct Snapshot {
    ListCtrlTables tables;
    std::vector<AnimHandle> added;
    std::vector<AnimHandle> monitored;
  };
  static Snapshot Take(const ListCtrlTables& tables);
  static ListCtrlTables Resolve(const Snapshot& snapshot);
  RefAnimListCtrl* Record() const;

  AnimHandle record_;
  Snapshot undo_;
  Snapshot redo_;
};
