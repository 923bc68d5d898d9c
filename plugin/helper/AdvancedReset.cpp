#include "helper/AdvancedReset.h"

#include "helper/BatchBracket.h"
#include "helper/CoreInterfaceOperations.h"
#include "helper/KelvaronsHelper.h"
#include "helper/RefLayer.h"
#include "helper/RenamedLayer.h"

#include "noderef/RefNode.h"
#include "mtl/MtlBase.h"
#include "records/RefMaterial.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/OperationState.h"
#include "util/SceneQueries.h"
#include "util/StringTabUtils.h"

namespace {

DWORD ChosenBits(const BitArray* choice, int count, DWORD first) {
  DWORD bits = 0;
  for (int i = 0; i < count; ++i)
    if (!choice || (*choice)[i]) bits |= first << i;
  return bits;
}

KelvaronsHelper* HelperOf(INode* node) {
  return node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
}

// The helpers to reset as whole references: those at the positions (in the
// given order, a position given twice taken twice), or without positions
// every helper selected in the manager.
Tab<KelvaronsHelper*> ChosenReferences(const Tab<int>* references) {
  Tab<KelvaronsHelper*> helpers;
  const INodeTab nodes = GetHelperNodes();
  if (references) {
    for (int index : *references)
      if (index >= 0 && index < nodes.Count())
        if (KelvaronsHelper* helper = HelperOf(nodes[index])) helpers.Append(helper);
    return helpers;
  }
  for (INode* node : nodes)
    if (KelvaronsHelper* helper = HelperOf(node); helper && helper->GetParamInt(PB_SELECTED_IN_MANAGER))
      helpers.Append(helper);
  return helpers;
}

INodeTab CurrentSelection() {
  Interface* ip = GetCOREInterface();
  INodeTab nodes;
  for (int i = 0; i < ip->GetSelNodeCount(); ++i)
    if (INode* node = ip->GetSelNode(i)) nodes.Append(node);
  return nodes;
}

// Resets the records of the chosen nodes; answers the helpers they belong
// to, each once. Local nodes are passed over, their material included.
Tab<KelvaronsHelper*> ResetChosenNodes(const INodeTab& nodes, DWORD flags) {
  Tab<KelvaronsHelper*> helpers;
  for (INode* node : nodes) {
    RefNode* record = node ? FindRefNode(node) : nullptr;
    KelvaronsHelper* helper = record ? record->GetOwner() : nullptr;
    if (!helper) continue;
    KelvaronsHelper::AppendUniqueHelper(helpers, helper);
    record->Reset(static_cast<int>(flags));
    if (!(flags & kResetMaterialOverrides)) continue;
    if (RefMaterial* material = FindRefMaterial(node->GetMtl()))
      material->Reset(static_cast<int>(flags));
  }
  return helpers;
}

// Reloads the helpers in one batch, opened here unless one is open already;
// a batch opened here is closed on every way out.
void ReloadInBatch(const Tab<KelvaronsHelper*>& helpers) {
  if (helpers.Count() == 0) return;
  const bool ownBatch = !BatchBracket::IsOpen();
  if (ownBatch) BatchBracket::PreProcess();
  try {
    for (KelvaronsHelper* helper : helpers) helper->Reload();
  } catch (...) {
    if (ownBatch) BatchBracket::PostProcess();
    throw;
  }
  if (ownBatch) BatchBracket::PostProcess();
}

} // namespace

DWORD AdvancedResetFlags(const BitArray* category, const BitArray* parameters) {
  return ChosenBits(category, kResetCategoryCount, kResetFirstCategory) |
         ChosenBits(parameters, kResetParameterCount, kResetFirstParameter);
}

int ResetReferenceOverrides(KelvaronsHelper* helper, DWORD flags) {
  for (int i = 0; i < helper->refNodes.Count(); ++i)
    if (RefNode* record = helper->refNodes[i]) record->Reset(static_cast<int>(flags));
  if (flags & kResetMaterialOverrides)
    for (int i = 0; i < helper->refMaterials.Count(); ++i)
      if (RefMaterial* record = helper->refMaterials[i]) record->Reset(static_cast<int>(flags));
  if (flags & kResetLayerRecords) {
    for (RenamedLayer* entry : helper->renamedLayers) delete entry;
    helper->renamedLayers.ZeroCount();
    // The layer references go before the entries, while their slots still
    // number them.
    for (int i = helper->refLayers.Count() - 1; i >= 0; --i) {
      RefLayer* entry = helper->refLayers[i];
      if (entry && entry->layer) helper->DeleteReference(helper->RefLayerRefIndex(i));
      delete entry;
    }
    helper->refLayers.ZeroCount();
  }
  if (flags & kResetDeletedNodes) ClearStringTab(helper->NodesToDelete);
  return 1;
}

void RunAdvancedReset(int selection, const BitArray* category, const BitArray* parameters, const Tab<int>* references,
                      const INodeTab* nodes) {
  const DWORD flags = AdvancedResetFlags(category, parameters);
  Tab<KelvaronsHelper*> reload;
  {
    OperationStateScope state(AdvancedReset);
    const bool referencesMode = references || (!nodes && selection == 1);
    const bool nodesMode = !referencesMode && (nodes || selection == 2);
    if (referencesMode) {
      reload = ChosenReferences(references);
      for (KelvaronsHelper* helper : reload) ResetReferenceOverrides(helper, flags | kResetWholeReferences);
    } else if (nodesMode) {
      reload = ResetChosenNodes(nodes ? *nodes : CurrentSelection(), flags | kResetChosenNodes);
    }
  }
  // The reloads run with the state back, so the fresh content is merged as
  // any reload merges it.
  ReloadInBatch(reload);
}
