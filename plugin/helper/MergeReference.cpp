// Merging a reference for good: the merged nodes, materials and layers stay
// in the scene as the scene's own, the records let them go, and the helper
// node is deleted, taking the reference with it. Also what the core
// interface's merge by position and the load of a file with references of
// its own (each merged for good where it lands) run.
//
// Errors are not caught here: a caller such as the load relies on a failed
// merge throwing. The operation state is put back on every way out, so the
// records never stay deaf to the user's edits after a failure.
#include "helper/CoreInterfaceOperations.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadCalls.h"
#include "helper/RefLayer.h"
#include "helper/ReferenceLayers.h"
#include "util/OperationState.h"
#include "util/SceneQueries.h"

#include "scene/Interface.h"
#include "undo/SystemSetting.h"

int KelvaronsHelper::Merge() {
  OperationStateScope state(MergingForGood);
  // Dropping a record releases the record only, never the object it stood
  // for.
  for (int i = 0; i < refNodes.Count(); ++i)
    if (refNodes[i]) DeleteReference(RefNodeRefIndex(i));
  refNodes.SetCount(0);
  for (int i = 0; i < refMaterials.Count(); ++i)
    if (refMaterials[i]) DeleteReference(RefMaterialRefIndex(i));
  refMaterials.SetCount(0);
  for (int i = 0; i < refLayers.Count(); ++i)
    if (refLayers[i] && refLayers[i]->layer) DeleteReference(RefLayerRefIndex(i));
  PruneRefLayers(this);
  // The helper may be freed with its node: nothing of it is read afterwards.
  if (INode* node = FindOwnerNode(this)) GetCOREInterface()->DeleteNode(node);
  GetSystemSetting(SYSSET_CLEAR_UNDO);
  return 1;
}

void MergeReference(KelvaronsHelper* helper) { helper->Merge(); }

void MergeNestedReference(KelvaronsHelper* nested) { nested->Merge(); }
