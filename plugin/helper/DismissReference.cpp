// Dismissing a reference: its merged content leaves the scene together with
// every record, so the helper, its node and its parameters stay with nothing
// learnt. The stand-ins that the unload keeps for local dependents go too:
// their dependents lose those links, as a user who throws the reference
// away expects. Also what the scene handlers run when a helper node is about
// to be deleted.
#include "helper/BatchBracket.h"
#include "helper/KelvaronsHelper.h"
#include "helper/RefLayer.h"
#include "helper/ReferenceLayers.h"
#include "helper/RenamedLayer.h"
#include "helper/SceneNotificationCalls.h"
#include "helper/UnloadReference.h"
#include "noderef/RefNode.h"
#include "records/RefMaterial.h"
#include "util/ErrorReport.h"
#include "util/OperationState.h"

#include "core/MaxException.h"
#include "scene/Interface.h"
#include "undo/SystemSetting.h"
#include "win/Cursor.h"

namespace {

constexpr int kNoStep = -1;

// Drops every node record, collecting first the node each one leaves in the
// scene (the unload's placeholder or kept node). An adopted node is the
// user's own and stays; only what its records made goes.
void DropRefNodes(KelvaronsHelper* helper, INodeTab& leftNodes) {
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    if (!record) continue;
    if (record->IsAdopted()) record->CallPreOverrideHooks(leftNodes);
    else record->CollectLocalDependentNode(leftNodes);
    helper->DeleteReference(helper->RefNodeRefIndex(i));
  }
  helper->refNodes.SetCount(0);
}

// Drops every material record, collecting first the nodes its records add.
void DropRefMaterials(KelvaronsHelper* helper, INodeTab& leftNodes) {
  for (int i = 0; i < helper->refMaterials.Count(); ++i) {
    RefMaterial* record = helper->refMaterials[i];
    if (!record) continue;
    record->CallPreOverrideHooks(leftNodes);
    helper->DeleteReference(helper->RefMaterialRefIndex(i));
  }
  helper->refMaterials.SetCount(0);
}

void DropRefLayers(KelvaronsHelper* helper) {
  for (int i = 0; i < helper->refLayers.Count(); ++i) {
    RefLayer* entry = helper->refLayers[i];
    if (entry && entry->layer) helper->DeleteReference(helper->RefLayerRefIndex(i));
  }
  for (int i = 0; i < helper->refLayers.Count(); ++i) delete helper->refLayers[i];
  helper->refLayers.SetCount(0);
}

void FreeNamesToDelete(KelvaronsHelper* helper) {
  for (int i = 0; i < helper->NodesToDelete.Count(); ++i) delete helper->NodesToDelete[i];
  helper->NodesToDelete.SetCount(0);
}

void FreeRenamedLayers(KelvaronsHelper* helper) {
  for (int i = 0; i < helper->renamedLayers.Count(); ++i) delete helper->renamedLayers[i];
  helper->renamedLayers.SetCount(0);
}

} // namespace

int KelvaronsHelper::Dismiss() {
  const OperationState stateBefore = GetOperationState();
  SetOperationState(Dismissing);
  const BOOL ownBracket = !BatchBracket::IsOpen();
  if (ownBracket) BatchBracket::PreProcess();
  try {
    UnloadReference(this);
    // A failed unload has reported itself and left the state Idle; the
    // records still must not learn what the rest of the dismissal does.
    SetOperationState(Dismissing);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));

    INodeTab leftNodes;
    DropRefNodes(this, leftNodes);
    DropRefMaterials(this, leftNodes);
    GetCOREInterface()->DeleteNodes(leftNodes, FALSE, FALSE);
    FreeNamesToDelete(this);
    RemoveEmptyReferenceLayers(this);
    DropRefLayers(this);
    FreeRenamedLayers(this);
    GetSystemSetting(SYSSET_CLEAR_UNDO);
  } catch (const MAXException& e) {
    ReportReferenceError(this, L"Error Dismissing Reference", FALSE, ownBracket && BatchBracket::IsOpen(), kNoStep,
                         &e);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 0;
  } catch (...) {
    ReportReferenceError(this, L"Unknown Error Dismissing Reference", FALSE, ownBracket && BatchBracket::IsOpen(),
                         kNoStep);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 0;
  }
  if (ownBracket) BatchBracket::PostProcess();
  SetOperationState(stateBefore);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  return 1;
}

void DismissHelper(KelvaronsHelper* helper) { helper->Dismiss(); }
