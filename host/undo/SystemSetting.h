// The host's numbered system settings that plug-ins query, some of which act
// when asked: setting 2 clears the undo buffer (the way bulk operations drop
// undo entries that name objects they are about to delete or replace).
#pragma once

constexpr int SYSSET_CLEAR_UNDO = 2;

// SYSSET_CLEAR_UNDO: clears the undo and redo buffers (theHold) and answers 0.
// Any other id answers 0 and does nothing.
int GetSystemSetting(int id);
