// The process-wide code of the plug-in operation now running, the operation
// stamp that tells one batch from the next, and the undo-restore question.
//
// Records read these to tell a change the user made from a change the plug-in
// is making: as a rule they learn local changes only while the state is Idle
// and IsHoldRestoring() is FALSE. There is no stack: an operation that sets the
// state reads the previous value first and writes it back on its normal end;
// failure reports set Idle instead. Main thread only, not saved.
#pragma once

#include "core/HostTypes.h"

enum OperationState : int {
  Idle = 0,
  Loading = 1,
  Unloading = 2,
  Dismissing = 3,
  MergingForGood = 4,
  PreSave = 5,
  PostSave = 6,
  Saved = 7,
  Duplicating = 8,
  RefreshingRecord = 9,
  PreProcess = 10,
  PostProcess = 11,
  SavingAs = 12,
  AdvancedReset = 13,
  PrefixRename = 14,
};

namespace operation_state_detail {
// The state now set (OperationState.cpp).
extern OperationState current;
} // namespace operation_state_detail

// Inline: records ask it of every reference message and dependency question.
inline OperationState GetOperationState() { return operation_state_detail::current; }
void SetOperationState(OperationState state);

// Sets a state for one operation and puts back the one it found when the
// operation ends, also when it throws: a state left behind would keep every
// record from learning the user's edits.
class OperationStateScope {
public:
  explicit OperationStateScope(OperationState state) : previous_(GetOperationState()) { SetOperationState(state); }
  ~OperationStateScope() { SetOperationState(previous_); }
  OperationStateScope(const OperationStateScope&) = delete;
  OperationStateScope& operator=(const OperationStateScope&) = delete;

private:
  OperationState previous_;
};

// Starts at 10 and only grows; the batch bracket advances it once per batch, so
// the first batch of a session runs with 11 and a record that stored 0 or any
// older stamp is never taken as handled in the current batch.
int GetOperationStamp();
void NextOperationStamp();

// TRUE while the host's hold restores (undo or cancel) or redoes.
BOOL IsHoldRestoring();

// TRUE for Unloading, PreSave, Saved and Duplicating: the operations during
// which the merged content of a non-persistent reference may be let go, so
// records count their references to it as weak.
inline BOOL IsStrippingOperation() {
  switch (GetOperationState()) {
  case Unloading:
  case PreSave:
  case Saved:
  case Duplicating:
    return TRUE;
  default:
    return FALSE;
  }
}
