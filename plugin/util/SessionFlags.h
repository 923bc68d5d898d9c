// Session flags: process-wide switches that mirror host events (rendering, a
// modifier being added or deleted, a scene file being opened) or plug-in
// activities (references being removed, selection sets being restored,
// references to be saved merged, the file being saved). They live for the
// session only, are never saved, and are read and written on the main thread.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

// On between the host's pre-render and post-render notifications, and while
// the pre-save handler reloads references that swap proxies for rendering; the
// load then picks its proxy file by the render setting.
BOOL IsRendering();
void SetRendering(BOOL on);

// On while the host adds or deletes a modifier; every change message a RefAnim
// receives meanwhile counts as ignorable.
BOOL IsModifierOperationActive();
void SetModifierOperationActive(BOOL on);

// On while the core interface deletes helper nodes to remove references; the
// node pre-delete handler then skips its post-delete follow-up.
BOOL IsRemovingReferences();
void SetRemovingReferences(BOOL on);

// Initially on; off while selection-set members are being restored, so that the
// named-selection-set handler ignores the host's events caused by the restore.
BOOL IsSelectionSetSyncEnabled();
void SetSelectionSetSyncEnabled(BOOL on);

// Save references merged into the next scene file instead of as references.
BOOL IsSaveRefsAsMerged();
void SetSaveRefsAsMergedFlag(BOOL on);

// Path of the scene file being written, stored by the pre-save handler on every
// save that is not a save-as. Both take and hand out copies.
MSTR GetSavingFileName();
void SetSavingFileName(MSTR path);

// The file-opening flag lives with the start-up handlers that set it
// (entry/FileOpening.h).
