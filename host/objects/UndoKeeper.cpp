/*
 * Keeps references in a vector of slots that grows with each target, and drops them all together,
 * with the undo system suspended around both steps.
 */
#include "UndoKeeper.h"

#include "undo/Hold.h"

void UndoKeeper::Keep(const std::vector<ReferenceTarget*>& targets) {
  theHold.Suspend();
  for (ReferenceTarget* target : targets) {
    if (!target) continue;
    // The empty slot comes first: NumRefs is the slot count, and SetReference ignores an index
    // outside it.
    slots_.push_back(nullptr);
    ReplaceReference(NumRefs() - 1, target, FALSE);
  }
  theHold.Resume();
}

void UndoKeeper::ReleaseAll() {
  theHold.Suspend();
  // The references go before the slots, because NumRefs must still cover them while they are
  // dropped.
  DeleteAllRefsFromMe();
  slots_.clear();
  theHold.Resume();
}

RefTargetHandle UndoKeeper::GetReference(int i) {
  return i >= 0 && i < NumRefs() ? slots_[static_cast<std::size_t>(i)] : nullptr;
}

void UndoKeeper::SetReference(int i, RefTargetHandle target) {
  if (i >= 0 && i < NumRefs()) slots_[static_cast<std::size_t>(i)] = target;
}
