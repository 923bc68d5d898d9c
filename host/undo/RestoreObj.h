// One undoable change. The hold owns every record handed to it and deletes it
// when the undo buffer drops it.
#pragma once

#include "core/WStr.h"

class RestoreObj {
public:
  virtual ~RestoreObj() = default;
  // Puts the state back as it was before the change. isUndo is nonzero for a
  // user's undo (the record should first capture the redo state) and zero when
  // a hold is cancelled.
  virtual void Restore(int isUndo) = 0;
  // Makes the change again after an undo.
  virtual void Redo() = 0;
  // A rough size in bytes, for the undo buffer's accounting.
  virtual int Size() { return 1; }
  // Called when the hold that holds this record is accepted.
  virtual void EndHold() {}
  virtual MSTR Description() { return MSTR(L"RestoreObj"); }
};
