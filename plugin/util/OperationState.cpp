/*
 * Keeps the state and the stamp as two independent globals: setting a state leaves the stamp
 * alone, and NextOperationStamp moves it, from 10 to 11 first.
 */
#include "util/OperationState.h"

#include "undo/Hold.h"

namespace operation_state_detail {
OperationState current = Idle;
} // namespace operation_state_detail

namespace {

int gOperationStamp = 10;

} // namespace

void SetOperationState(OperationState state) { operation_state_detail::current = state; }

int GetOperationStamp() { return gOperationStamp; }

void NextOperationStamp() { ++gOperationStamp; }

BOOL IsHoldRestoring() {
  return (theHold.Restoring() || theHold.Redoing()) ? TRUE : FALSE;
}
