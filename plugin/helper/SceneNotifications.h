// The scene notification handlers of the reference helpers: how the plug-in
// learns what the user does to the scene (links, renames, layer and
// property changes, deletions, selection-set changes, renders, scene resets)
// and passes it on to the node and material records as its own reference
// messages.
//
// The process-wide set of handlers is registered by the first helper
// constructed since start-up or since the last scene reset, new scene or
// scene open (HelperLists.h); SceneResetCallback unregisters exactly that
// set again, and so does the plug-in's shutdown. Handlers raise no errors of
// their own. Main thread only.
#pragma once

#include "core/HostTypes.h"

class KelvaronsHelper;
class RefNode;
struct NotifyInfo;

// Makes the first helper of a session register the process-wide set; the
// plug-in's initialisation calls it.
void InstallSceneNotifications();
// Registers the process-wide set (13, 14, 9, 5, 7, 59, 150, 199, 197, 132,
// 130, 64, 68, 153, 103, 104, 113, 115, 114, 116, 20, 21, 267, 213, 214,
// 184, 185, 188, 10 in that order), without parameter.
void RegisterSceneNotifications();
// Unregisters that set and clears the notifications-registered flag.
void UnregisterSceneNotifications();

// 9 (only for a scene file, file type 0), 5, 7: the scene goes. The set is
// unregistered, the operation state is Idle, the batch flag and the
// registered flag are cleared and the merge stack is emptied.
void SceneResetCallback(void* param, NotifyInfo* info);

// 59: the node learns its new parent; its parent (not the scene root) learns
// a local child.
void NodeLinkedCallback(void* param, NotifyInfo* info);
// 150: the node learns its new layer.
void NodeLayerChangedCallback(void* param, NotifyInfo* info);
// 199, 197, 132, 130: every node of the call parameter's table learns the
// change of its display, render, user or bone properties.
void NodeDisplayPropsChangedCallback(void* param, NotifyInfo* info);
void NodeRenderPropsChangedCallback(void* param, NotifyInfo* info);
void NodeUserPropsChangedCallback(void* param, NotifyInfo* info);
void NodeBonePropsChangedCallback(void* param, NotifyInfo* info);
// 64: a new helper node is frozen.
void NodeCreatedCallback(void* param, NotifyInfo* info);
// 68: a helper node about to be deleted dismisses its reference and, unless
// all references are being removed, has the manager refreshed afterwards.
void NodePreDeleteCallback(void* param, NotifyInfo* info);
// 69, registered by NodePreDeleteCallback for one deletion: unregisters
// itself, refreshes the manager window and clears the undo buffer.
void NodePostDeleteCallback(void* param, NotifyInfo* info);
// 153, while Idle: a merged node's record takes the new name as its
// overridden name; a renamed helper node renames its prefix.
void NodeRenamedCallback(void* param, NotifyInfo* info);
// 103, 104: the object external-reference merge counter moves.
void PreObjectXRefMergeCallback(void* param, NotifyInfo* info);
void PostObjectXRefMergeCallback(void* param, NotifyInfo* info);
// 113, 115 and 114, 116: the modifier-operation flag is on while the host
// adds or deletes a modifier.
void PreModifierChangeCallback(void* param, NotifyInfo* info);
void PostModifierChangeCallback(void* param, NotifyInfo* info);
// 20, 21: the rendering flag follows the render; the references that swap
// proxies for rendering are reloaded.
void PreRenderCallback(void* param, NotifyInfo* info);
void PostRenderCallback(void* param, NotifyInfo* info);
// 267, while Idle: the manager window is refreshed when shown.
void RefreshManagerCallback(void* param, NotifyInfo* info);
// 213, 214, while Idle and no scene file is being opened: the dependents of
// the animatable leading the call parameter's record refresh their records
// (213) or mark them for a refresh at their next collect (214).
void HostEvent213Callback(void* param, NotifyInfo* info);

// 184, 185, 188 while selection-set sync is on: the sets missing from the
// host since the last caching are removed from every node record, highest
// index first; then the cache is rebuilt.
void NamedSelSetsChangedCallback(void* param, NotifyInfo* info);
// 10: the cache is rebuilt for the opened scene.
void PostOpenSelSetsCallback(void* param, NotifyInfo* info);
// Copies the names of the host's named selection sets, in order, as the
// cache (empty without the host's manager).
void CacheNamedSelSetNames();

// The user deletes the node of record: unless the record is not one of
// helper's, the record's name joins the helper's names to delete (undoable
// while the hold is active) and the helper drops the record. The next load
// deletes merged nodes of that name again. Hazard: the record may be freed
// by this call (when no hold keeps it); the caller must not touch it after.
void RemoveRefNodeRecord(KelvaronsHelper* helper, RefNode* record);
