// The reload: the unload followed by the load, so a changed reference file
// comes back with every local override re-applied. Also what decides, after
// a scene file was opened, whether each of its references is loaded,
// reloaded or unloaded (by PersistRef, Overlay and PersistReloadType), and
// the render-time proxy swap that reloads the references whose proxy choice
// differs between viewport and render (ReloadRenderSwapped,
// SceneNotificationCalls.h). KelvaronsHelper::Reload and ::Unload are
// defined here.
//
// Hazard: a reference whose file cannot be merged now (gone, unreadable, no
// whole scene file) is never unloaded by a reload, whether it is loaded or
// holds what the scene file kept after an open: the reload is refused with an
// error and the reference keeps its content, edits and records.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"

class KelvaronsHelper;

// The reload-on-open decision for one helper; answers the result of what it
// ran (1 when nothing was to be done, 0 without parameter block).
int ReloadIfNeeded(KelvaronsHelper* helper);

// Whether a reference may be merged where it stands: always without
// Overlay; with Overlay only outside any reference merge and when the
// helper's node stands in the main scene.
BOOL ShouldLoad(KelvaronsHelper* helper);

// ReloadIfNeeded for every helper a scene file brought, inside one batch
// (opened here unless one is open). Installed as the loaded-helpers handler
// of HelperLists.h.
void ReloadLoadedHelpers(const Tab<KelvaronsHelper*>& helpers);

// Unloads a reference after the failure of another operation (the report
// hook of ErrorReport.h).
void UnloadAfterFailure(KelvaronsHelper* helper);
