#include "helper/BatchBracket.h"

#include "helper/BatchSelectionSets.h"

#include "core/MaxException.h"
#include "entry/ClassIds.h"
#include "notify/Notify.h"
#include "objects/BaseObject.h"
#include "records/RefBase.h"
#include "scene/Interface.h"
#include "util/ErrorReport.h"
#include "util/HostWindows.h"
#include "util/OperationState.h"
#include "util/SelectionSetBookkeeping.h"
#include "win/CommandPanel.h"
#include "win/Interface7.h"
#include "win/SaveRequired.h"

#include <functional>

namespace {

// Process-wide, main thread only; lives from PreProcess to PostProcess.
struct BatchState {
  int batchFlag = 0;
  BOOL windowWasOpen = FALSE;
  int taskMode = TASK_MODE_CREATE;
};

BatchState batch;

// Runs one step; a failure is reported under message and answered FALSE.
bool RunReported(const MCHAR* message, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const MAXException& e) {
    ReportOperationError(message, -1, &e);
  } catch (...) {
    ReportOperationError(message, -1);
  }
  return false;
}

bool IsHelperObject(BaseObject* object) { return object && object->ClassID() == KELVARONS_HELPER_CLASS_ID; }

} // namespace

void BatchBracket::PreProcess() {
  // The state comes back also when a step fails: the operation that opened
  // the batch (a load sets Loading first) runs on in the state it chose.
  const OperationStateScope opening(OperationState::PreProcess);
  RunReported(L"Error In PreProcess", [&] {
    batch.batchFlag = 1;

    // The material editor's window would show materials that are about to
    // be deleted or replaced.
    Interface7* ip7 = GetCOREInterface7();
    batch.windowWasOpen = ip7->IsMtlDlgShowing();
    if (batch.windowWasOpen) ip7->CloseMtlDlg();

    // A panel other than create may be editing an object the batch deletes;
    // a panel showing a reference helper stays, since helpers survive.
    Interface* ip = GetCOREInterface();
    batch.taskMode = ip->GetCommandPanelTaskMode();
    if (batch.taskMode != TASK_MODE_CREATE && !IsHelperObject(ip->GetCurEditObject()))
      ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);

    ParkMaterialEditorSlots();
    StoreSlateEditorState();
    PushSelectionSetsToRefNodes();
    CloseParticleView();
    BroadcastNotification(NOTIFY_KV_PRE_PROCESS);
    NextOperationStamp();
  });
}

void BatchBracket::PostProcess() {
  const OperationState before = GetOperationState();
  SetOperationState(OperationState::PostProcess);
  // Every step runs whatever the others did: a step left out would keep a
  // holder node in the scene, a slot or view parked, or the window closed.
  const std::function<void()> steps[] = {
      [] { BroadcastNotification(NOTIFY_KV_DEFERRED_REBUILD); },
      [] {
        if (batch.windowWasOpen) GetCOREInterface7()->OpenMtlDlg();
      },
      [] {
        if (batch.taskMode != TASK_MODE_CREATE) GetCOREInterface()->SetCommandPanelTaskMode(batch.taskMode);
      },
      [] { RestoreMaterialEditorSlots(); },
      [] { RestoreSlateEditorState(); },
      [] { RestoreSelectionSetMembers(); },
      [] { SetSaveRequiredFlag(TRUE); },
  };
  bool failed = false;
  for (const auto& step : steps)
    if (!RunReported(L"Error In PostProcess", step)) failed = true;
  batch.batchFlag = 0;
  batch.windowWasOpen = FALSE;
  batch.taskMode = TASK_MODE_CREATE;
  SetOperationState(failed ? Idle : before);
}

BOOL BatchBracket::IsOpen() { return batch.batchFlag != 0 ? TRUE : FALSE; }

void BatchBracket::ClearFlag() { batch.batchFlag = 0; }
