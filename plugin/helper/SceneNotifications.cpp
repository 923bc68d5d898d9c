// Registration of the process-wide set and the handlers that only switch
// process-wide state: the scene reset, object external-reference merges,
// modifier changes, renders and the manager refresh.
#include "helper/SceneNotifications.h"

#include "helper/BatchBracket.h"
#include "helper/HelperLists.h"
#include "helper/MergeReferenceFile.h"
#include "helper/SceneNotificationCalls.h"
#include "notify/Notify.h"
#include "ui/ManagerWindow.h"
#include "util/OperationState.h"
#include "util/SessionFlags.h"

#include <iterator>

namespace {

struct Registration {
  NOTIFYPROC proc;
  int code;
};

// The process-wide set in the order it is registered.
constexpr Registration kSceneSet[] = {
    {PreSaveCallback, NOTIFY_FILE_PRE_SAVE},
    {PostSaveCallback, NOTIFY_FILE_POST_SAVE},
    {SceneResetCallback, NOTIFY_FILE_PRE_OPEN},
    {SceneResetCallback, NOTIFY_SYSTEM_PRE_RESET},
    {SceneResetCallback, NOTIFY_SYSTEM_PRE_NEW},
    {NodeLinkedCallback, NOTIFY_NODE_LINKED},
    {NodeLayerChangedCallback, NOTIFY_NODE_LAYER_CHANGED},
    {NodeDisplayPropsChangedCallback, NOTIFY_NODE_DISPLAY_PROPS_CHANGED},
    {NodeRenderPropsChangedCallback, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {NodeUserPropsChangedCallback, NOTIFY_NODE_USER_PROPS_CHANGED},
    {NodeBonePropsChangedCallback, NOTIFY_NODE_BONE_PROPS_CHANGED},
    {NodeCreatedCallback, NOTIFY_NODE_CREATED},
    {NodePreDeleteCallback, NOTIFY_SCENE_PRE_DELETED_NODE},
    {NodeRenamedCallback, NOTIFY_NODE_RENAMED},
    {PreObjectXRefMergeCallback, NOTIFY_PRE_OBJECT_XREF_MERGE},
    {PostObjectXRefMergeCallback, NOTIFY_POST_OBJECT_XREF_MERGE},
    {PreModifierChangeCallback, NOTIFY_PRE_MODIFIER_ADDED},
    {PreModifierChangeCallback, NOTIFY_PRE_MODIFIER_DELETED},
    {PostModifierChangeCallback, NOTIFY_POST_MODIFIER_ADDED},
    {PostModifierChangeCallback, NOTIFY_POST_MODIFIER_DELETED},
    {PreRenderCallback, NOTIFY_PRE_RENDER},
    {PostRenderCallback, NOTIFY_POST_RENDER},
    {RefreshManagerCallback, NOTIFY_FILE_POST_MERGE},
    {HostEvent213Callback, NOTIFY_HOST_EVENT_213},
    {HostEvent213Callback, NOTIFY_HOST_EVENT_214},
    {NamedSelSetsChangedCallback, NOTIFY_NAMED_SEL_SET_CREATED},
    {NamedSelSetsChangedCallback, NOTIFY_NAMED_SEL_SET_DELETED},
    {NamedSelSetsChangedCallback, NOTIFY_NAMED_SEL_SET_RENAMED},
    {PostOpenSelSetsCallback, NOTIFY_FILE_POST_OPEN},
};

} // namespace

void InstallSceneNotifications() { SetSceneNotificationRegistrar(RegisterSceneNotifications); }

void RegisterSceneNotifications() {
  for (const Registration& r : kSceneSet) RegisterNotification(r.proc, nullptr, r.code);
}

void UnregisterSceneNotifications() {
  for (const Registration& r : kSceneSet) UnRegisterNotification(r.proc, nullptr, r.code);
  SetSceneNotificationsRegistered(FALSE);
}

namespace {

// Once after a scene file began to open: an open that failed leaves the
// scene, and its helpers need their handlers back.
void AfterOpenCallback(void*, NotifyInfo*) {
  UnRegisterNotification(AfterOpenCallback, nullptr, NOTIFY_FILE_POST_OPEN);
  RegisterSceneNotificationsForLiveHelpers();
}

} // namespace

void SceneResetCallback(void*, NotifyInfo* info) {
  // A merge announces itself as a pre-open too; only a scene file replaces
  // the scene.
  if (info && info->intcode == NOTIFY_FILE_PRE_OPEN) {
    const int* fileType = static_cast<const int*>(info->callParam);
    if (!fileType || *fileType != 0) return;
    RegisterNotification(AfterOpenCallback, nullptr, NOTIFY_FILE_POST_OPEN);
  }
  // The helpers' own handlers, node callbacks and the post-open handler stay:
  // they belong to helpers that may outlive the scene's content.
  UnregisterSceneNotifications();
  SetOperationState(Idle);
  BatchBracket::ClearFlag();
  ClearMergeStack();
}

void PreObjectXRefMergeCallback(void*, NotifyInfo*) { BeginObjectXRefMerge(); }

void PostObjectXRefMergeCallback(void*, NotifyInfo*) { EndObjectXRefMerge(); }

void PreModifierChangeCallback(void*, NotifyInfo*) { SetModifierOperationActive(TRUE); }

void PostModifierChangeCallback(void*, NotifyInfo*) { SetModifierOperationActive(FALSE); }

void PreRenderCallback(void*, NotifyInfo*) {
  SetRendering(TRUE);
  ReloadRenderSwapped();
}

void PostRenderCallback(void*, NotifyInfo*) {
  SetRendering(FALSE);
  ReloadRenderSwapped();
}

void RefreshManagerCallback(void*, NotifyInfo*) {
  if (GetOperationState() == Idle) RefreshManagerIfVisible();
}
