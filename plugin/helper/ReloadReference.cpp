#include "helper/ReloadReference.h"

#include "helper/BatchBracket.h"
#include "helper/HelperLists.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadReference.h"
#include "helper/LoadCalls.h"
#include "helper/MergeReferenceFile.h"
#include "helper/SceneNotificationCalls.h"
#include "helper/UnloadReference.h"
#include "util/ErrorReport.h"

#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/NetServer.h"
#include "script/Listener.h"
#include "win/HostPaths.h"

#include <filesystem>

namespace {

bool FileExists(const MSTR& path) {
  if (path.Length() == 0) return false;
  std::error_code ec;
  return std::filesystem::exists(ToNativePath(NormalizeReferencePath(path).str()), ec);
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A reload whose file cannot be merged would unload for nothing: the
// content in the scene (loaded, or kept by the scene file after an open) is
// all there is of the reference until the file is back. The refusal is told
// on the listener, the prompt line and the error dialog.
bool RefuseUnreadableReload(KelvaronsHelper* helper) {
  const MSTR file = ChooseReferenceFile(helper);
  MSTR why(L"no file is set");
  if (file.Length() > 0 && GetCOREInterface()->CanMergeFile(NormalizeReferencePath(file).data(), &why)) return false;
  MSTR message(L"Reload Refused: cannot read \"");
  message += file;
  message += L"\"; ";
  message += KelvaronsHelper::GetHelperNodeName(helper);
  message += L" keeps its content";
  the_listener->printf(L"\n%s\n", message.data());
  the_listener->flush();
  GetCOREInterface()->DisplayTempPrompt(message.data(), 2000);
  const MAXException reason(why, 0);
  ReportOperationError(message, -1, &reason);
  return true;
}

} // namespace

int KelvaronsHelper::Reload() {
  if (pblock && RefuseUnreadableReload(this)) return 0;
  const BOOL ownBracket = !BatchBracket::IsOpen();
  if (ownBracket) BatchBracket::PreProcess();
  // An inactive reference is not loaded again, so it keeps its records.
  UnloadReference(this, GetParamInt(PB_ACTIVE) != 0);
  const BOOL result = LoadReference(this);
  if (result == TRUE) GetCOREInterface()->DisplayTempPrompt(L"Reload Successful", 2000);
  if (ownBracket && BatchBracket::IsOpen()) BatchBracket::PostProcess();
  return result;
}

int KelvaronsHelper::Unload() { return static_cast<int>(UnloadReference(this)); }

void UnloadAfterFailure(KelvaronsHelper* helper) { UnloadReference(helper); }

BOOL ShouldLoad(KelvaronsHelper* helper) {
  if (!helper->GetParamInt(PB_OVERLAY)) return TRUE;
  if (IsReferenceMergeRunning()) return FALSE;
  return GetObjectRootNode(helper) == GetCOREInterface()->GetRootNode() ? TRUE : FALSE;
}

int ReloadIfNeeded(KelvaronsHelper* helper) {
  if (!helper->pblock) return 0;
  const BOOL shouldLoad = ShouldLoad(helper);
  if (!helper->GetParamInt(PB_PERSIST_REF)) return shouldLoad ? LoadReference(helper) : 1;
  if (!shouldLoad) return helper->Unload();
  const MSTR file = helper->GetActiveFilePath();
  switch (helper->GetParamInt(PB_PERSIST_RELOAD_TYPE)) {
  case RELOAD_WHEN_FILE_EXISTS:
    return FileExists(file) ? helper->Reload() : 1;
  case RELOAD_WHEN_FILE_CHANGED:
    return SameTime(ReadReferenceFileTime(file), helper->fileTime) ? 1 : helper->Reload();
  default:
    return 1;
  }
}

void ReloadLoadedHelpers(const Tab<KelvaronsHelper*>& helpers) {
  const BOOL ownBracket = !BatchBracket::IsOpen();
  if (ownBracket) BatchBracket::PreProcess();
  for (int i = 0; i < helpers.Count(); ++i) ReloadIfNeeded(helpers[i]);
  if (ownBracket && BatchBracket::IsOpen()) BatchBracket::PostProcess();
}

BOOL NeedsRenderSwap(KelvaronsHelper* helper) {
  if (!helper->pblock) return FALSE;
  if (helper->loaded && helper->nestedNeedsRenderSwap) return TRUE;
  return (helper->GetParamInt(PB_USE_PROXY_IN_VIEWPORT) != 0) != (helper->GetParamInt(PB_USE_PROXY_IN_RENDER) != 0);
}

void ReloadRenderSwapped() {
  if (IsNetServer()) return;
  const Tab<KelvaronsHelper*>& helpers = GetHelperList();
  // A reload may free helpers (nested references merged for good): the walk
  // reads the live list, bounded by the count it started with.
  const int count = helpers.Count();
  BOOL opened = FALSE;
  for (int i = 0; i < count && i < helpers.Count(); ++i) {
    KelvaronsHelper* helper = helpers[i];
    if (!NeedsRenderSwap(helper)) continue;
    if (!opened && !BatchBracket::IsOpen()) {
      BatchBracket::PreProcess();
      opened = TRUE;
    }
    helper->Reload();
  }
  if (opened && BatchBracket::IsOpen()) BatchBracket::PostProcess();
}
