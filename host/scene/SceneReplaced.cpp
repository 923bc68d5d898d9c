/*
 * Runs registered handlers when the scene is replaced by a reset, a new scene or an opened file.
 * For an open, the highest node handle is noted beforehand and compared with the nodes found
 * afterwards, unless the reader announced the replacement itself. That state lives in two
 * file-level variables, so the pre-open notification must come before the reader's call and the
 * post-open one.
 */
#include "SceneReplaced.h"

#include "INode.h"
#include "Interface.h"
#include "io/SceneFileFormat.h"
#include "notify/Notify.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<void (*)()>& Handlers() {
  static std::vector<void (*)()> handlers;
  return handlers;
}

// The highest node handle when an open began: after an open that replaced
// the scene every node is newer (handles are never reused).
ULONG handleBeforeOpen = 0;
// Set when the reader replaced the scene during the open under way.
bool replacedByFile = false;

bool IsSceneFile(NotifyInfo* info) {
  return info && info->callParam && *static_cast<int*>(info->callParam) == SceneFileFormat::kFileTypeScene;
}

// Walks a copy, so a handler that registers another cannot invalidate the loop.
void RunHandlers() {
  for (void (*fn)() : std::vector<void (*)()>(Handlers())) fn();
}

void Replaced(void*, NotifyInfo*) { RunHandlers(); }

void BeforeOpen(void*, NotifyInfo* info) {
  if (!IsSceneFile(info)) return;
  replacedByFile = false;
  handleBeforeOpen = 0;
  GetCOREInterface()->EnumerateNodes([](INode* node) {
    handleBeforeOpen = std::max(handleBeforeOpen, node->GetHandle());
    return true;
  });
}

void AfterOpen(void*, NotifyInfo* info) {
  if (!IsSceneFile(info)) return;
  if (std::exchange(replacedByFile, false)) return;
  bool replaced = true;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    // One old node settles it and ends the walk: with 50 noted, a node of handle 12 means the
    // earlier scene is still there.
    replaced = node->GetHandle() > handleBeforeOpen;
    return replaced;
  });
  if (replaced) RunHandlers();
}

} // namespace

void SceneReplacedByFile() {
  replacedByFile = true;
  RunHandlers();
}

void OnSceneReplaced(void (*fn)()) {
  static const bool registered = [] {
    RegisterNotification(Replaced, nullptr, NOTIFY_SYSTEM_POST_RESET);
    RegisterNotification(Replaced, nullptr, NOTIFY_SYSTEM_POST_NEW);
    RegisterNotification(BeforeOpen, nullptr, NOTIFY_FILE_PRE_OPEN);
    RegisterNotification(AfterOpen, nullptr, NOTIFY_FILE_POST_OPEN);
    return true;
  }();
  (void)registered;
  if (std::find(Handlers().begin(), Handlers().end(), fn) == Handlers().end()) Handlers().push_back(fn);
}
