/*
 * Puts a record's cyclic links back on undo and redo, finding the record by handle so a deleted
 * one is skipped.
 */
#include "noderef/CyclicLinksRestore.h"

#include "noderef/RefNode.h"

CyclicLinksRestore::CyclicLinksRestore(RefNode* record)
    : record_(Animatable::GetHandleByAnim(record)), undo_(record->cyclicLinks_) {}

RefNode* CyclicLinksRestore::Record() const { return dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(record_)); }

void CyclicLinksRestore::Restore(int isUndo) {
  RefNode* record = Record();
  if (!record) return;
  // The changed value is captured only here, so Redo depends on this undo having run.
  if (isUndo) redo_ = record->cyclicLinks_;
  record->cyclicLinks_ = undo_;
}

void CyclicLinksRestore::Redo() {
  if (RefNode* record = Record()) record->cyclicLinks_ = redo_;
}
