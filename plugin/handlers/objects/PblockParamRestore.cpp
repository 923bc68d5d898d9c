/*
 * Steps the entry table of an override record back and forward for undo and redo. On an undo,
 * Restore keeps the current state before it overwrites it, and Redo puts that state back. If the
 * handle no longer leads to a record, the calls do nothing.
 */
#include "handlers/objects/PblockParamRestore.h"

namespace {

RefAnimPblock* Live(AnimHandle handle) { return dynamic_cast<RefAnimPblock*>(Animatable::GetAnimByHandle(handle)); }

} // namespace

PblockParamRestore::PblockParamRestore(RefAnimPblock* record, const PblockParam& before)
    : record_(Animatable::GetHandleByAnim(record)), before_(before), redo_(before) {}

void PblockParamRestore::Restore(int isUndo) {
  RefAnimPblock* record = Live(record_);
  PblockParam* entry = record ? record->FindEntry(before_.index) : nullptr;
  if (!entry) return;
  // isUndo is zero when a hold is cancelled. No redo follows then, so nothing is kept for one.
  if (isUndo) redo_ = *entry;
  *entry = before_;
}

void PblockParamRestore::Redo() {
  RefAnimPblock* record = Live(record_);
  if (PblockParam* entry = record ? record->FindEntry(redo_.index) : nullptr) *entry = redo_;
}

ParamArrayRestore::ParamArrayRestore(RefAnimPblock* record)
    : record_(Animatable::GetHandleByAnim(record)), count_(record->Entries().size()) {}

void ParamArrayRestore::Restore(int isUndo) {
  RefAnimPblock* record = Live(record_);
  if (!record) return;
  std::vector<PblockParam>& entries = record->Entries();
  if (entries.size() <= count_) return;
  // With count_ at 3 and 4 entries now, entry 3 goes to dropped_ and the table is cut to 3; Redo
  // appends it again.
  if (isUndo) dropped_.assign(entries.begin() + static_cast<std::ptrdiff_t>(count_), entries.end());
  entries.resize(count_);
}

void ParamArrayRestore::Redo() {
  RefAnimPblock* record = Live(record_);
  if (!record) return;
  std::vector<PblockParam>& entries = record->Entries();
  entries.insert(entries.end(), dropped_.begin(), dropped_.end());
}
