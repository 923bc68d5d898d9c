// The process-wide lists of reference helpers (main thread only, no locks):
// every live helper in construction order, the helpers made while a scene
// file was being read (walked once the file is open), the scene nodes of the
// live helpers, and the flag that the scene notification handlers are
// registered. A helper joins the lists in its constructor and leaves both in
// its destructor, so neither list ever holds a freed helper.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"
#include "scene/Interface.h"

class KelvaronsHelper;
struct NotifyInfo;

// Every live helper, in construction order.
const Tab<KelvaronsHelper*>& GetHelperList();
// The scene nodes whose object reference (looked through a world-space
// derived object only, as INode::GetObjectRef does) is a live helper: the
// nodes of GetHelperNodes, found from the helpers' dependents, so the cost
// follows the helpers and not the scene. Helper by helper in list order.
INodeTab GetLiveHelperNodes();
// Helpers constructed while a scene file was being loaded, not yet handed
// to the post-open step.
const Tab<KelvaronsHelper*>& GetLoadingHelperList();

// Whether the process-wide scene notification handlers are registered. The
// scene reset, new-scene and scene-open handlers clear it, so the next
// helper constructed registers them again.
BOOL AreSceneNotificationsRegistered();
void SetSceneNotificationsRegistered(BOOL on);

// Registers the scene notification handlers when helpers are alive and the
// flag is clear: after a scene file failed to open, the scene from before is
// still there with its helpers, which made no new helper to register them.
void RegisterSceneNotificationsForLiveHelpers();

// Registers the process-wide scene notification handlers; called by the
// first helper constructed while the flag is clear. Until the scene
// notification handlers are installed here, a helper registers none.
void SetSceneNotificationRegistrar(void (*registrar)());

// What runs, after a scene file is open, for the helpers that the file
// brought (in construction order; a batch is the installer's to open). Until
// one is installed the helpers stay as the file left them.
void SetLoadedHelpersHandler(void (*handler)(const Tab<KelvaronsHelper*>& helpers));

// Handler of notifications 10 (file post-open) and 267, registered by the
// first helper constructed while a file loads: ends both registrations,
// empties the loading-helper list and hands its helpers to the handler above.
void PostFileOpenCallback(void* param, NotifyInfo* info);

// Bookkeeping of KelvaronsHelper's constructor and destructor. A helper
// made while a file is read joins the loading list first (the first one
// registers PostFileOpenCallback); every helper joins the helper list last,
// after registering the scene notification handlers when none are.
void JoinLoadingHelperList(KelvaronsHelper* helper);
void JoinHelperList(KelvaronsHelper* helper);
// Leaves both lists.
void LeaveHelperLists(KelvaronsHelper* helper);
