/*
 * Keeps list tables across undo and redo without holding raw controller pointers. Take copies the
 * tables and swaps each controller for its handle in a parallel vector; Resolve does the reverse,
 * looking each handle up at the moment the tables go back. The constructor fills the undo
 * snapshot, Restore fills the redo snapshot, and Redo relies on that having happened first.
 */
#include "handlers/rigs/ListCtrlRestore.h"

#include "handlers/rigs/RefAnimListCtrl.h"

namespace {

ReferenceTarget* Live(AnimHandle handle) {
  // Handle 0 stands for no controller, and the cast also gives null when the object found is not a
  // ReferenceTarget.
  return handle ? dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle)) : nullptr;
}

AnimHandle HandleOf(ReferenceTarget* target) { return target ? Animatable::GetHandleByAnim(target) : 0; }

} // namespace

ListCtrlRestore::ListCtrlRestore(RefAnimListCtrl* record)
    : record_(Animatable::GetHandleByAnim(record)), undo_(Take(record->GetTables())) {}

ListCtrlRestore::Snapshot ListCtrlRestore::Take(const ListCtrlTables& tables) {
  Snapshot s;
  s.tables = tables;
  // The loop works on the copy, so the record's own pointers stay as they are. Position i in the
  // handle vector belongs to position i in the table.
  for (AddedCtrl& a : s.tables.added) {
    s.added.push_back(HandleOf(a.controller));
    a.controller = nullptr;
  }
  for (MonitoredCtrl& m : s.tables.monitored) {
    s.monitored.push_back(HandleOf(m.controller));
    m.controller = nullptr;
  }
  return s;
}

ListCtrlTables ListCtrlRestore::Resolve(const Snapshot& snapshot) {
  ListCtrlTables tables = snapshot.tables;
  for (std::size_t i = 0; i < tables.added.size(); ++i) tables.added[i].controller = Live(snapshot.added[i]);
  for (std::size_t i = 0; i < tables.monitored.size(); ++i)
    tables.monitored[i].controller = Live(snapshot.monitored[i]);
  return tables;
}

RefAnimListCtrl* ListCtrlRestore::Record() const {
  auto* record = dynamic_cast<RefAnimListCtrl*>(Animatable::GetAnimByHandle(record_));
  // A deleted object can stay in memory while the undo system holds it, so finding it by handle is
  // not enough.
  return record && !record->TestAFlag(A_IS_DELETED) ? record : nullptr;
}

void ListCtrlRestore::Restore(int isUndo) {
  RefAnimListCtrl* record = Record();
  if (!record) return;
  // This has to come before RestoreTables, which overwrites the state that redo needs.
  if (isUndo) redo_ = Take(record->GetTables());
  record->RestoreTables(Resolve(undo_));
}

void ListCtrlRestore::Redo() {
  if (RefAnimListCtrl* record = Record()) record->RestoreTables(Resolve(redo_));
}

int ListCtrlRestore::Size() {
  std::size_t bytes = sizeof(*this);
  const ListCtrlTables& t = undo_.tables;
  // Text is counted by its characters: a rename from "A" to "BC" adds the entry plus three
  // wchar_t.
  for (const RenamedCtrl& r : t.renamed)
    bytes += sizeof(r) + (r.oldName.Length() + r.newName.Length()) * sizeof(wchar_t);
  for (const DeletedCtrl& d : t.deleted) bytes += sizeof(d) + d.name.Length() * sizeof(wchar_t);
  for (const AddedCtrl& a : t.added) bytes += sizeof(a) + sizeof(AnimHandle) + a.name.Length() * sizeof(wchar_t);
  for (const MonitoredCtrl& m : t.monitored)
    bytes += sizeof(m) + sizeof(AnimHandle) + m.name.Length() * sizeof(wchar_t);
  return static_cast<int>(bytes);
}
