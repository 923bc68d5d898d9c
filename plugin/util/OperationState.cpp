#include "util/OperationState.h"

#include "undo/Hold.h"

namespace {

OperationState gOperationState = Idle;
int gOperationStamp = 10;

} // namespace

OperationState GetOperationState() { return gOperationState; }

void SetOperationState(OperationState state) { gOperationState = state; }

int GetOperationStamp() { return gOperationStamp; }

void NextOperationStamp() { ++gOperationStamp; }

BOOL IsHoldRestoring() {
  return (theHold.Restoring() || theHold.Redoing()) ? TRUE : FALSE;
}

BOOL IsStrippingOperation() {
  switch (gOperationState) {
  case Unloading:
  case PreSave:
  case Saved:
  case Duplicating:
    return TRUE;
  default:
    return FALSE;
  }
}
