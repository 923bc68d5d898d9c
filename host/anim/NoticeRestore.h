// NoticeRestore: tells a target's dependents REFMSG_CHANGE and
// REFMSG_SUBANIM_STRUCTURE_CHANGED when an undo or a redo has exchanged one
// of its sub-controllers (the exchange itself is undone by the reference
// system's own record). Put one before that record (onUndo: it runs after it
// on undo) and one after it (it runs after it on redo). The target is named
// by handle: once it is gone the record does nothing.
#pragma once

#include "refs/ReferenceTarget.h"
#include "undo/RestoreObj.h"

class NoticeRestore : public RestoreObj {
public:
  NoticeRestore(ReferenceTarget* target, bool onUndo)
      : target_(Animatable::GetHandleByAnim(target)), onUndo_(onUndo) {}
  void Restore(int /*isUndo*/) override {
    if (onUndo_) Tell();
  }
  void Redo() override {
    if (!onUndo_) Tell();
  }
  MSTR Description() override { return MSTR(L"Sub-controller notice"); }

private:
  void Tell() {
    auto* t = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(target_));
    if (!t) return;
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  }
  AnimHandle target_;
  bool onUndo_;
};
