/*
 * Swaps a record's path numbers between the list before the change and the list found at undo,
 * looking the record up by handle each time.
 */
#include "records/PathByNumberRestore.h"

#include "records/RefAnim.h"

PathByNumberRestore::PathByNumberRestore(RefAnim* record, PathNumbers undoNumbers)
    : undo_(std::move(undoNumbers)), record_(Animatable::GetHandleByAnim(record)) {}

RefAnim* PathByNumberRestore::Record() const {
  Animatable* anim = Animatable::GetAnimByHandle(record_);
  return anim && !anim->TestAFlag(A_IS_DELETED) ? dynamic_cast<RefAnim*>(anim) : nullptr;
}

void PathByNumberRestore::Restore(int isUndo) {
  RefAnim* record = Record();
  if (!record) return;
  // Read before the undo numbers overwrite them; Redo has no other source.
  if (isUndo) redo_ = record->GetPathByNumber();
  record->SetPathByNumber(undo_, FALSE);
}

void PathByNumberRestore::Redo() {
  if (RefAnim* record = Record()) record->SetPathByNumber(redo_, FALSE);
}
