/*
 * Process-wide state behind a one-shot watch: arming sets the flag, registers a callback and runs
 * a script, and the next selection change undoes the assignment, clears the flag and unregisters.
 */
#include "records/IKCreationGuard.h"

#include "util/MaxScript.h"
#include "util/OperationState.h"
#include "util/Settings.h"
#include "win/UIService.h"
#include "win/WinUser.h"

namespace {

int gArmed = 0;
CallbackKey gCallbackKey = 0;

} // namespace

void ArmIKCreationGuard() {
  // Armed lasts until the callback ends, so arming again before then registers nothing.
  if (GetOperationState() == Loading || gArmed != 0) return;
  gArmed = 1;
  if (ISceneEventManager* manager = GetISceneEventManager())
    gCallbackKey = manager->RegisterCallback(new IKCreationCallback, FALSE, 0, TRUE);
  RunMAXScript(L"undo off select selection");
}

BOOL IsIKCreationGuardArmed() { return gArmed != 0 ? TRUE : FALSE; }

void IKCreationCallback::SelectionChanged(NodeKeyTab&) {
  if (CanShowDialogs())
    MessageBoxW(UIService::Get().GetMainWindow(), L"An IK Solver can't be assigned to a refed node.",
                L"Reference Error", MB_OK | MB_ICONWARNING);
  RunMAXScript(L"actionMan.executeAction 0 \"40015\";undo on select selection");
  gArmed = 0;
  // Last: with the manager owning the callback, unregistering deletes it
  // once this call returns.
  if (ISceneEventManager* manager = GetISceneEventManager()) {
    // Copied and zeroed first: gCallbackKey no longer names the registration while it is being
    // removed.
    const CallbackKey key = gCallbackKey;
    gCallbackKey = 0;
    manager->UnRegisterCallback(key);
  }
}
