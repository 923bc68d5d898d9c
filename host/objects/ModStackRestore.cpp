/*
 * Records one undoable stack change: each list is shared when it is taken and released in the
 * destructor, and undo and redo both hand a whole list to the derived object.
 */
#include "ModStackRestore.h"

#include "Modifier.h"

namespace {

void Share(const DerivedObject::Stack& stack, UndoKeeper* keeper) {
  std::vector<ReferenceTarget*> mods;
  for (const auto& e : stack) {
    ModContextShare::Hold(e.mc);
    mods.push_back(e.mod);
  }
  keeper->Keep(mods);
}

void Unshare(const DerivedObject::Stack& stack) {
  for (const auto& e : stack) ModContextShare::Release(e.mc);
}

} // namespace

ModStackRestore::ModStackRestore(DerivedObject* dobj)
    : dobj_(Animatable::GetHandleByAnim(dobj)), before_(dobj->GetStack()), keeper_(new UndoKeeper) {
  Share(before_, keeper_);
}

// Without a SetAfter call after_ is empty, so only the old stack's contexts are released.
ModStackRestore::~ModStackRestore() {
  Unshare(before_);
  Unshare(after_);
  keeper_->ReleaseAll();
  keeper_->DeleteThis();
}

// Call at most once: a second call would overwrite after_ while the first list's contexts stay
// held.
void ModStackRestore::SetAfter(const DerivedObject::Stack& after) {
  after_ = after;
  Share(after_, keeper_);
}

void ModStackRestore::Restore(int /*isUndo*/) { Put(before_); }

void ModStackRestore::Redo() { Put(after_); }

void ModStackRestore::Put(const DerivedObject::Stack& stack) {
  auto* dobj = dynamic_cast<DerivedObject*>(Animatable::GetAnimByHandle(dobj_));
  if (dobj && !dobj->TestAFlag(A_IS_DELETED)) dobj->PutStack(stack);
}
