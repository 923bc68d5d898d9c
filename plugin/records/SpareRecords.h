// SpareRecords: the unchanged records a scene-object record sets aside at the
// start of its update, for the walk that follows to take back. An update
// drops every record without override bits and its walk makes the same kinds
// again at the same paths in the fresh object. A record that holds nothing
// but its kind and path (RefAnim::MakeBare) is kept instead: it leaves the
// owner's table but stays its reference, so that neither link is dropped and
// made again, and the walk binds it where it would make one. Those the walk
// does not take are let go of when the spares go, through a slot as the drop
// would have, which frees them.
#pragma once

#include "records/RecordPath.h"
#include "util/InlinePtrTable.h"

class RefAnim;
class RefBase;

class SpareRecords {
public:
  explicit SpareRecords(RefBase& owner) : owner_(owner) {}
  ~SpareRecords();
  SpareRecords(const SpareRecords&) = delete;
  SpareRecords& operator=(const SpareRecords&) = delete;

  // record: bare, referenced by the owner through no slot. The drop keeps
  // records from the end of the owner's table back.
  void Keep(RefAnim* record) { records_.Append(record); }
  bool Empty() const { return records_.Count() == 0; }
  // The last kept record whose kind reports code and whose path is exactly
  // names and numbers (the first in the table, as the drop keeps them), no
  // longer kept; null when none.
  RefAnim* Take(int code, PathNamesView names, const PathNumbers& numbers);

private:
  RefBase& owner_;
  // Room for a node's usual records (RefAnimTable.h).
  InlinePtrTable<RefAnim, 10> records_;
};
