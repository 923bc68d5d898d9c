/*
 * Keeps each switch in a file-local variable behind a plain getter and setter. The setters do not
 * count or nest: the last write wins, so code that turns a flag on has to turn it off again.
 */
#include "util/SessionFlags.h"

#include <utility>

namespace {

BOOL gRendering = FALSE;
BOOL gModifierOperationActive = FALSE;
BOOL gRemovingReferences = FALSE;
BOOL gSelectionSetSyncEnabled = TRUE;
BOOL gSaveRefsAsMerged = FALSE;
MSTR gSavingFileName;

} // namespace

BOOL IsRendering() { return gRendering; }
void SetRendering(BOOL on) { gRendering = on; }

BOOL IsModifierOperationActive() { return gModifierOperationActive; }
void SetModifierOperationActive(BOOL on) { gModifierOperationActive = on; }

BOOL IsRemovingReferences() { return gRemovingReferences; }
void SetRemovingReferences(BOOL on) { gRemovingReferences = on; }

BOOL IsSelectionSetSyncEnabled() { return gSelectionSetSyncEnabled; }
void SetSelectionSetSyncEnabled(BOOL on) { gSelectionSetSyncEnabled = on; }

BOOL IsSaveRefsAsMerged() { return gSaveRefsAsMerged; }
void SetSaveRefsAsMergedFlag(BOOL on) { gSaveRefsAsMerged = on; }

MSTR GetSavingFileName() { return gSavingFileName; }
// The parameter is already a copy, so moving from it leaves the caller's string alone.
void SetSavingFileName(MSTR path) { gSavingFileName = std::move(path); }
