// RefNoticeRestore: an undo record that repeats a reference message when its
// change is undone or redone, so that dependents hear of a change however it
// comes about. An operation puts one with Before first and one with After
// last: undo replays the records backwards and redo forwards, so the message
// goes out once, after the whole change is in place. The target is named by
// handle; once it is gone the record does nothing.
#pragma once

#include "refs/ReferenceTarget.h"
#include "undo/RestoreObj.h"

class RefNoticeRestore : public RestoreObj {
public:
  enum When { Before, After };

  RefNoticeRestore(ReferenceTarget* target, RefMessage message, When when);
  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"RefNoticeRestore"); }

private:
  void Tell();

  AnimHandle target_;
  RefMessage message_;
  When when_;
};
