// ModStackRestore: the undo record of a change to a derived object's
// modifier stack. It holds the stack as it was before and after the change
// (modifiers through an UndoKeeper, ModContexts by sharing them), so undo and
// redo put a whole stack back at once whatever moved. The derived object is
// named by handle: once it is gone the record does nothing. Internal to
// host/objects.
#pragma once

#include "DerivedObject.h"
#include "UndoKeeper.h"
#include "undo/RestoreObj.h"

class ModStackRestore : public RestoreObj {
public:
  // Made before the change, while the old stack is still in place.
  explicit ModStackRestore(DerivedObject* dobj);
  ~ModStackRestore() override;
  ModStackRestore(const ModStackRestore&) = delete;
  ModStackRestore& operator=(const ModStackRestore&) = delete;

  // Takes the stack as the change left it.
  void SetAfter(const DerivedObject::Stack& after);

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Modifier stack"); }

private:
  void Put(const DerivedObject::Stack& stack);

  AnimHandle dobj_;
  DerivedObject::Stack before_;
  DerivedObject::Stack after_;
  UndoKeeper* keeper_;
};
