// The end of bulk operations that replace or delete scene objects: the
// manager window shows the new state, and the undo buffer, whose entries may
// name objects that are gone, is cleared.
#pragma once

// Refreshes the manager window when it is open and visible, then clears the
// host's undo buffer (system setting 2).
void RefreshManagerClearUndo();
