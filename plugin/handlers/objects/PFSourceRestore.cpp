/*
 * Undoes and redoes changes to a particle record by putting back whole copies of its tables. An
 * undo record must be constructed before the change, since it copies the tables as they stand; the
 * redo copy is taken only when the undo runs.
 */
#include "handlers/objects/PFSourceRestore.h"

namespace {

RefAnimPFSource* Live(AnimHandle handle) {
  return dynamic_cast<RefAnimPFSource*>(Animatable::GetAnimByHandle(handle));
}

int ConnectionsSize(const DeletedConnections& entries) {
  std::size_t bytes = 0;
  for (const auto& d : entries)
    bytes += sizeof(DeletedConnection) + static_cast<std::size_t>(d->name.Length()) * sizeof(wchar_t);
  return static_cast<int>(bytes);
}

} // namespace

PFActionsRestore::PFActionsRestore(RefAnimPFSource* record)
    : record_(Animatable::GetHandleByAnim(record)), undo_(record->CopyActionTables()) {}

void PFActionsRestore::Restore(int isUndo) {
  RefAnimPFSource* record = Live(record_);
  if (!record) return;
  // The current tables must be copied before they are overwritten, or redo would have nothing to
  // return to. A cancelled hold passes 0 and needs no redo copy.
  if (isUndo) redo_ = record->CopyActionTables();
  record->SetActionTables(undo_);
}

void PFActionsRestore::Redo() {
  if (RefAnimPFSource* record = Live(record_)) record->SetActionTables(redo_);
}

// The redo part adds nothing until an undo has filled it.
int PFActionsRestore::Size() { return static_cast<int>(sizeof(*this)) + undo_.Size() + redo_.Size(); }

PFConnectionsRestore::PFConnectionsRestore(RefAnimPFSource* record)
    : record_(Animatable::GetHandleByAnim(record)), undo_(CopyConnections(record->GetDeletedConnections())) {}

void PFConnectionsRestore::Restore(int isUndo) {
  RefAnimPFSource* record = Live(record_);
  if (!record) return;
  if (isUndo) redo_ = CopyConnections(record->GetDeletedConnections());
  record->SetDeletedConnections(undo_);
}

void PFConnectionsRestore::Redo() {
  if (RefAnimPFSource* record = Live(record_)) record->SetDeletedConnections(redo_);
}

int PFConnectionsRestore::Size() {
  return static_cast<int>(sizeof(*this)) + ConnectionsSize(undo_) + ConnectionsSize(redo_);
}
