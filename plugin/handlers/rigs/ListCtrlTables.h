// The tables in which a list controller record keeps what was done locally to
// the entries of a referenced list: entries renamed, deleted and added, and
// the entries it watches. RefAnimListCtrl owns them; ListCtrlRestore keeps
// copies of them for undo and redo.
//
// Entry indexes of renamed, deleted and added entries count entries of the
// reference file; `addedIndex` and `renamedIndex` of a watched entry are
// positions in the added and renamed tables (-1: none).
#pragma once

#include "core/WStr.h"

#include <vector>

class ReferenceTarget;

struct RenamedCtrl {
  MSTR oldName; // the name in the reference file
  int index = 0;
  MSTR newName; // the current local name
};

struct DeletedCtrl {
  MSTR name; // the name in the reference file, also when it was renamed here
  int index = 0;
};

struct AddedCtrl {
  MSTR name;
  int index = -1; // where to insert it again; -1 at the end
  // The local controller, one of the record's references (2 + position).
  ReferenceTarget* controller = nullptr;
};

struct MonitoredCtrl {
  MSTR name;
  int index = 0; // the entry's index when captured or added; not renumbered
  // Recognises the entry only; not a reference.
  ReferenceTarget* controller = nullptr;
  int addedIndex = -1;
  int renamedIndex = -1;
};

struct ListCtrlTables {
  std::vector<RenamedCtrl> renamed;
  std::vector<DeletedCtrl> deleted;
  std::vector<AddedCtrl> added;
  std::vector<MonitoredCtrl> monitored; // one per list entry, in list order
};
