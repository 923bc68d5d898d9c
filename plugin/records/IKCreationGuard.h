// The IK guard: a one-shot watch that undoes the assignment of an IK solver
// to a referenced node and tells the user why. The record factory arms it
// when the classifier meets one of the host's IK controllers outside a load.
//
// The undo cannot run from inside the replacement that brought the
// controller in; the guard re-selects the selection by script, which makes
// the host's scene event manager send a selection change once the host is
// idle again, and the callback undoes from there. Main thread only; the
// state is process-wide and not saved.
#pragma once

#include "core/HostTypes.h"
#include "scene/ISceneEventManager.h"

// Arms the guard unless a load runs or it is armed already: registers an
// IKCreationCallback with the scene event manager (when there is one; the
// manager owns it) and runs "undo off select selection". A missing manager
// leaves the guard armed without a callback.
void ArmIKCreationGuard();
// Whether the guard is armed (no selection change has come since).
BOOL IsIKCreationGuardArmed();

// The guard's node-event callback. On the first selection change: a warning
// box (not in quiet mode), the host's undo through its action 40015 with the
// selection restored under undo on, then the guard is disarmed and the
// callback unregistered.
class IKCreationCallback : public INodeEventCallback {
public:
  void SelectionChanged(NodeKeyTab& nodes) override;
};
