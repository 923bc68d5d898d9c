// The scene's changed-since-saved mark (what a window title shows as
// unsaved changes and what asks "save changes?" before the scene goes).
// Plug-ins set it after changing the scene behind the host's back, and
// clear it when they know the scene on disk matches.
#pragma once

#include "core/HostTypes.h"

// Sets (TRUE) or clears the mark. checkForSave is accepted for the callers'
// sake: headless nothing ever asks.
void SetSaveRequiredFlag(BOOL requireSave = TRUE, BOOL checkForSave = TRUE);
// FALSE at start and after the scene was replaced (reset, new scene, scene
// open).
BOOL IsSaveRequired();
