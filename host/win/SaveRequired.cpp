/*
 * Holds the mark in one variable, which a callback registered during static initialisation clears
 * when the scene is replaced.
 */
#include "SaveRequired.h"

#include "scene/SceneReplaced.h"

namespace {

BOOL saveRequired = FALSE;

[[maybe_unused]] const bool kInstalled = [] {
  OnSceneReplaced([] { saveRequired = FALSE; });
  return true;
}();

} // namespace

void SetSaveRequiredFlag(BOOL requireSave, BOOL /*checkForSave*/) { saveRequired = requireSave ? TRUE : FALSE; }

BOOL IsSaveRequired() { return saveRequired; }
