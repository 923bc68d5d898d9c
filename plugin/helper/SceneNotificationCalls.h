// What the scene notification handlers hand to operations defined elsewhere:
// the scene save (pre-save, post-save), the render-time proxy swap, the
// dismissal of a reference whose helper node is being deleted and the prefix
// rename after a helper node was renamed.
//
// Hazard: all of them run inside host notifications; none may let an error
// escape into the host's broadcast.
#pragma once

#include "core/WStr.h"

class KelvaronsHelper;
struct NotifyInfo;

// File pre-save (13) and post-save (14) (named apart from the operation
// states PreSave and PostSave); the call parameter carries the name
// of the file being saved. Defined with the scene save (SceneSave.cpp).
void PreSaveCallback(void* param, NotifyInfo* info);
void PostSaveCallback(void* param, NotifyInfo* info);

// Reloads the references whose proxy choice differs between viewport and
// render; called after the rendering flag was switched on or off. Defined
// with the reload (ReloadReference.cpp); nothing on a network render server.
void ReloadRenderSwapped();

// The helper's node is about to be deleted: the reference goes with it
// (KelvaronsHelper::Dismiss, DismissReference.cpp, which reports its own
// errors).
void DismissHelper(KelvaronsHelper* helper);

// The helper's node was renamed from oldName to newName: merged names that
// carry the old prefix take the new one. Defined with the name prefix passes
// (NamePrefixChanges.cpp); nothing while UseNamePrefix is off.
void RenameHelperPrefix(KelvaronsHelper* helper, const MSTR& newName, const MSTR& oldName);
