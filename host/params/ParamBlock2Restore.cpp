/*
 * Carries parameter block changes through undo and redo: one kind of record rewrites a single
 * value, one exchanges a run of table entries, and one only sends a notice. A record looks its
 * block up anew whenever it acts and keeps no pointer in between. Data is written before Changed
 * is called, so dependents that read the block on the notice find the new state.
 */
#include "ParamBlock2Restore.h"

namespace {

ParamBlock2* LiveBlock(AnimHandle handle) {
  return dynamic_cast<ParamBlock2*>(Animatable::GetAnimByHandle(handle));
}

} // namespace

PB2ValueRestore::PB2ValueRestore(ParamBlock2* block, int index, int tabIndex, const PBEntry& before,
                                 const PBEntry& after)
    : block_(Animatable::GetHandleByAnim(block)), index_(index), tabIndex_(tabIndex), before_(before),
      after_(after) {}

void PB2ValueRestore::Restore(int /*isUndo*/) {
  if (ParamBlock2* block = LiveBlock(block_)) {
    block->PutPlainValue(index_, tabIndex_, before_);
    block->Changed(index_, tabIndex_);
  }
}

void PB2ValueRestore::Redo() {
  if (ParamBlock2* block = LiveBlock(block_)) {
    block->PutPlainValue(index_, tabIndex_, after_);
    block->Changed(index_, tabIndex_);
  }
}

PB2SpliceRestore::PB2SpliceRestore(ParamBlock2* block, int index, int at, std::vector<PBEntry> removed,
                                   std::vector<PBEntry> inserted)
    : block_(Animatable::GetHandleByAnim(block)), index_(index), at_(at), removed_(std::move(removed)),
      inserted_(std::move(inserted)) {
  // Only the record's own copies are emptied. Splice thus gets entries with a null ref, and the
  // separate reference records fill them.
  for (PBEntry& e : removed_) e.ref = nullptr;
  for (PBEntry& e : inserted_) e.ref = nullptr;
}

void PB2SpliceRestore::Restore(int /*isUndo*/) {
  if (ParamBlock2* block = LiveBlock(block_)) {
    // If two entries were removed at 3 and none inserted, undo takes out 0 and puts 2 back at 3,
    // while Redo takes out 2 and puts in 0.
    block->Splice(index_, at_, static_cast<int>(inserted_.size()), removed_);
    block->Changed(index_, -1, true);
  }
}

void PB2SpliceRestore::Redo() {
  if (ParamBlock2* block = LiveBlock(block_)) {
    block->Splice(index_, at_, static_cast<int>(removed_.size()), inserted_);
    block->Changed(index_, -1, true);
  }
}

int PB2SpliceRestore::Size() {
  return static_cast<int>(sizeof(*this) + (removed_.size() + inserted_.size()) * sizeof(PBEntry));
}

PB2NoticeRestore::PB2NoticeRestore(ParamBlock2* block, int index, int tabIndex, bool onUndo, bool structure)
    : block_(Animatable::GetHandleByAnim(block)), index_(index), tabIndex_(tabIndex), onUndo_(onUndo),
      structure_(structure) {}

ParamBlock2* PB2NoticeRestore::Live() const { return LiveBlock(block_); }

void PB2NoticeRestore::Restore(int /*isUndo*/) {
  // For the sequence notice (onUndo), change, notice (not onUndo), undo runs backwards and only
  // the first one tells; redo runs forwards and only the last one tells.
  if (!onUndo_) return;
  if (ParamBlock2* block = Live()) block->Changed(index_, tabIndex_, structure_);
}

void PB2NoticeRestore::Redo() {
  if (onUndo_) return;
  if (ParamBlock2* block = Live()) block->Changed(index_, tabIndex_, structure_);
}
