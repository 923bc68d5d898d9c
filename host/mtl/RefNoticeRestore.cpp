/*
 * Sends a message to a target's dependents when undo or redo replays a change, looking the target
 * up by handle each time so that a deleted one is never dereferenced.
 */
#include "RefNoticeRestore.h"

RefNoticeRestore::RefNoticeRestore(ReferenceTarget* target, RefMessage message, When when)
    : target_(Animatable::GetHandleByAnim(target)), message_(message), when_(when) {}

void RefNoticeRestore::Restore(int) {
  if (when_ == Before) Tell();
}

void RefNoticeRestore::Redo() {
  if (when_ == After) Tell();
}

void RefNoticeRestore::Tell() {
  if (auto* target = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_)))
    target->NotifyDependents(FOREVER, PART_ALL, message_);
}
