#include "helper/HelperLists.h"

#include "helper/KelvaronsHelper.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"
#include "refs/ReferenceTarget.h"
#include "scene/INode.h"

namespace {

// Both lists are kept for the process: helpers still in the scene are freed
// by the host's own static destructor, after this library's statics.
Tab<KelvaronsHelper*>& Helpers() {
  static auto* helpers = new Tab<KelvaronsHelper*>;
  return *helpers;
}

Tab<KelvaronsHelper*>& LoadingHelpers() {
  static auto* helpers = new Tab<KelvaronsHelper*>;
  return *helpers;
}

BOOL gNotificationsRegistered = FALSE;
void (*gRegistrar)() = nullptr;
void (*gLoadedHelpersHandler)(const Tab<KelvaronsHelper*>&) = nullptr;

void Remove(Tab<KelvaronsHelper*>& list, KelvaronsHelper* helper) {
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list[i] == helper) list.Delete(i, 1);
}

// Appends maker when it is a scene node whose object reference is helper. A
// node in the tree of a scene's external file holds its object too, but is
// not below the root, where the handle finds none.
void AppendIfHelperNode(ReferenceMaker* maker, KelvaronsHelper* helper, INodeTab& nodes) {
  if (maker->SuperClassID() != BASENODE_CLASS_ID) return;
  auto* node = static_cast<INode*>(maker);
  if (node->GetObjectRef() != helper) return;
  if (GetCOREInterface()->GetINodeByHandle(node->GetHandle()) == node) nodes.Append(1, &node);
}

} // namespace

const Tab<KelvaronsHelper*>& GetHelperList() { return Helpers(); }

INodeTab GetLiveHelperNodes() {
  INodeTab nodes;
  for (KelvaronsHelper* helper : Helpers()) {
    DependentIterator it(helper);
    while (ReferenceMaker* maker = it.Next()) {
      AppendIfHelperNode(maker, helper, nodes);
      // A node bound to a space warp holds the helper below its world-space
      // derived object.
      if (maker->SuperClassID() != GEN_DERIVOB_CLASS_ID || !maker->IsRefTarget()) continue;
      DependentIterator users(static_cast<ReferenceTarget*>(maker));
      while (ReferenceMaker* user = users.Next()) AppendIfHelperNode(user, helper, nodes);
    }
  }
  return nodes;
}

const Tab<KelvaronsHelper*>& GetLoadingHelperList() { return LoadingHelpers(); }

BOOL AreSceneNotificationsRegistered() { return gNotificationsRegistered; }

void SetSceneNotificationsRegistered(BOOL on) { gNotificationsRegistered = on; }

void SetSceneNotificationRegistrar(void (*registrar)()) { gRegistrar = registrar; }

void RegisterSceneNotificationsForLiveHelpers() {
  if (gNotificationsRegistered || Helpers().Count() == 0) return;
  gNotificationsRegistered = TRUE;
  if (gRegistrar) gRegistrar();
}

void SetLoadedHelpersHandler(void (*handler)(const Tab<KelvaronsHelper*>& helpers)) {
  gLoadedHelpersHandler = handler;
}

void PostFileOpenCallback(void*, NotifyInfo*) {
  // Whichever of the two codes comes first ends both registrations.
  UnRegisterNotification(PostFileOpenCallback, nullptr, NOTIFY_FILE_POST_OPEN);
  UnRegisterNotification(PostFileOpenCallback, nullptr, NOTIFY_FILE_POST_MERGE);
  // The list is emptied before the helpers are handed on: what the handler
  // does may read more files and make new loading helpers.
  Tab<KelvaronsHelper*> helpers = LoadingHelpers();
  LoadingHelpers().ZeroCount();
  if (gLoadedHelpersHandler && helpers.Count()) gLoadedHelpersHandler(helpers);
}

void JoinLoadingHelperList(KelvaronsHelper* helper) {
  if (LoadingHelpers().Count() == 0) {
    RegisterNotification(PostFileOpenCallback, nullptr, NOTIFY_FILE_POST_OPEN);
    RegisterNotification(PostFileOpenCallback, nullptr, NOTIFY_FILE_POST_MERGE);
  }
  LoadingHelpers().Append(1, &helper);
}

void JoinHelperList(KelvaronsHelper* helper) {
  if (!gNotificationsRegistered) {
    gNotificationsRegistered = TRUE;
    if (gRegistrar) gRegistrar();
  }
  Helpers().Append(1, &helper);
}

void LeaveHelperLists(KelvaronsHelper* helper) {
  Remove(Helpers(), helper);
  Remove(LoadingHelpers(), helper);
}
