// MaterialCaptureRestore: the undo record of a RefNode's captured material
// being let go when the user first changes the node's material. The capture
// is a plain pointer, not a reference, so the slot's own undo gives back an
// empty slot; this record gives back the captured material once the
// override bit is cleared again, so that the next change is compared with
// what the node shows. Put by RefNode's learning while the hold is on.
#pragma once

#include "refs/Animatable.h"
#include "undo/RestoreObj.h"

class Mtl;
class RefNode;

class MaterialCaptureRestore : public RestoreObj {
public:
  // Takes the record's captured material, before it is let go.
  explicit MaterialCaptureRestore(RefNode* record);

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node record material capture"); }

private:
  // The record, or null once it is gone.
  RefNode* Record() const;

  AnimHandle record_;
  Mtl* captured_;
};
