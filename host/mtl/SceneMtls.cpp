// The scene material library of the core interface, and how it follows the
// scene: emptied by a reset or a new scene, filled with the materials of the
// opened nodes after a scene file is opened.
#include "MtlBaseLib.h"

#include "MtlBase.h"
#include "io/SceneFileFormat.h"
#include "notify/Notify.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

// The highest node handle in the scene when an open began: after a
// successful open every node is newer; after a failed one the scene is the
// one from before.
ULONG handleBeforeOpen = 0;

bool IsSceneFile(NotifyInfo* info) {
  return info && info->callParam && *static_cast<int*>(info->callParam) == SceneFileFormat::kFileTypeScene;
}

ULONG HighestNodeHandle() {
  ULONG highest = 0;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    highest = std::max(highest, node->GetHandle());
    return true;
  });
  return highest;
}

void EmptyLibrary(void*, NotifyInfo*) {
  theHold.Suspend();
  GetCOREInterface()->GetSceneMtls()->DeleteAll();
  theHold.Resume();
}

void BeforeOpen(void*, NotifyInfo* info) {
  if (IsSceneFile(info)) handleBeforeOpen = HighestNodeHandle();
}

void AfterOpen(void*, NotifyInfo* info) {
  if (!IsSceneFile(info)) return;
  Interface* ip = GetCOREInterface();
  bool replaced = true;
  ip->EnumerateNodes([&](INode* node) {
    replaced = node->GetHandle() > handleBeforeOpen;
    return replaced;
  });
  if (!replaced) return;
  theHold.Suspend();
  MtlBaseLib* lib = ip->GetSceneMtls();
  lib->DeleteAll();
  ip->EnumerateNodes([&](INode* node) {
    if (Mtl* mtl = node->GetMtl()) lib->Add(mtl);
    return true;
  });
  theHold.Resume();
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterNotification(EmptyLibrary, nullptr, NOTIFY_SYSTEM_POST_RESET);
  RegisterNotification(EmptyLibrary, nullptr, NOTIFY_SYSTEM_POST_NEW);
  RegisterNotification(BeforeOpen, nullptr, NOTIFY_FILE_PRE_OPEN);
  RegisterNotification(AfterOpen, nullptr, NOTIFY_FILE_POST_OPEN);
  return true;
}();

} // namespace

MtlBaseLib* Interface::GetSceneMtls() {
  // Kept for the whole process (the scene never goes); never freed, so no
  // material it holds outlives the reference system at exit.
  static MtlBaseLib* const library = new MtlBaseLib();
  return library;
}
