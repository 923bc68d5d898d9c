// The core interface's reference operations: adding a reference, listing the
// helper nodes, and the operations by position.
#include "helper/CoreInterface.h"

#include "helper/BatchBracket.h"
#include "helper/CoreInterfaceOperations.h"
#include "helper/HelperLists.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadReference.h"

#include "core/MaxException.h"
#include "params/IParamBlock2.h"
#include "plugins/CreateInstance.h"
#include "plugins/ParticleFlow.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "script/Listener.h"
#include "ui/ManagerWindow.h"
#include "util/NameNumbering.h"
#include "util/PathUtils.h"
#include "util/ReferenceErrorDialog.h"
#include "util/RefreshManagerClearUndo.h"
#include "util/SceneQueries.h"
#include "util/SessionFlags.h"

namespace {

KelvaronsHelper* HelperOf(INode* node) {
  return node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
}

// The helpers at the given positions of the helper nodes, in the table's
// order; positions out of range are skipped, repeated ones kept.
Tab<KelvaronsHelper*> HelpersAt(const Tab<int>* indexes) {
  Tab<KelvaronsHelper*> helpers;
  if (!indexes || indexes->Count() == 0) return helpers;
  const INodeTab nodes = GetHelperNodes();
  for (int index : *indexes)
    if (index >= 0 && index < nodes.Count())
      if (KelvaronsHelper* helper = HelperOf(nodes[index])) helpers.Append(helper);
  return helpers;
}

// Runs op on each helper inside one batch bracket, opened here unless one is
// open already; a bracket opened here is closed on every way out.
template <class Op>
void InBatch(const Tab<KelvaronsHelper*>& helpers, Op op) {
  if (helpers.Count() == 0) return;
  const bool ownBracket = !BatchBracket::IsOpen();
  if (ownBracket) BatchBracket::PreProcess();
  try {
    for (KelvaronsHelper* helper : helpers) op(helper);
  } catch (...) {
    if (ownBracket) BatchBracket::PostProcess();
    throw;
  }
  if (ownBracket) BatchBracket::PostProcess();
}

// Deletes the nodes as one removal: the removing flag is on only while it
// runs. A failure is reported (listener, and the error dialog unless quiet)
// and goes no further.
void RemoveHelperNodes(INodeTab nodes) {
  SetRemovingReferences(TRUE);
  MSTR failure;
  try {
    GetCOREInterface()->DeleteNodes(nodes, TRUE, TRUE, FALSE);
    RefreshManagerClearUndo();
  } catch (const MAXException& e) {
    failure = MSTR(L"Error Removing References\n\n") + e.ErrorMessage();
  } catch (...) {
    failure = MSTR(L"Unknown Error Removing References");
  }
  SetRemovingReferences(FALSE);
  if (failure.Length() == 0) return;
  the_listener->printf(L"\n%s\n", failure.data());
  ShowReferenceError(failure);
}

} // namespace

INode* KelvaronsInterface::AddKelvaron(const WStr& fileName, const WStr& proxyFileName, BOOL load, BOOL active,
                                       BOOL proxyViewport, BOOL proxyRender) {
  Interface* ip = GetCOREInterface();
  // The node is made for an action list, a helper the host creates plainly;
  // the reference helper then takes the object's place.
  auto* first = dynamic_cast<Object*>(CreateInstance(HELPER_CLASS_ID, PF_ACTION_LIST_CLASS_ID));
  if (!first) throw MAXException(L"Error Adding Reference\nThe host cannot create a Particle Flow action list", 0);
  INode* node = ip->CreateObjectNode(first);
  node->Freeze(TRUE);
  auto* helper = new KelvaronsHelper(FALSE);
  node->SetObjectRef(helper);

  WStr name = MakeUniqueHelperName(GetFileBaseName(fileName), GetLiveHelperNodes());
  node->SetName(name);

  ILayer* current = GetCOREInterface13()->GetLayerManager()->GetCurrentLayer();
  if (current && node->GetLayer() != current) current->AddToLayer(node);

  helper->accessorEnabled = 0;
  IParamBlock2* pb = helper->GetParamBlock(0);
  pb->SetValue(PB_ACTIVE, 0, active ? 1 : 0);
  pb->SetValue(PB_FILE_NAME, 0, fileName.data());
  pb->SetValue(PB_PROXY_FILE_NAME, 0, proxyFileName.data());
  pb->SetValue(PB_USE_PROXY_IN_VIEWPORT, 0, proxyViewport ? 1 : 0);
  pb->SetValue(PB_USE_PROXY_IN_RENDER, 0, proxyRender ? 1 : 0);
  // The load reports its own failures; the node is answered either way.
  if (load) LoadReference(helper);
  helper->accessorEnabled = 1;
  RefreshManagerIfVisible();
  return node;
}

int KelvaronsInterface::NumKelvarons() { return GetHelperNodes().Count(); }

INode* KelvaronsInterface::GetKelvaron(int index) {
  const INodeTab nodes = GetHelperNodes();
  return index >= 0 && index < nodes.Count() ? nodes[index] : nullptr;
}

INodeTab KelvaronsInterface::GetAllKelvarons() { return GetHelperNodes(); }

void KelvaronsInterface::ReloadKelvarons(const Tab<int>* indexes) {
  InBatch(HelpersAt(indexes), [](KelvaronsHelper* helper) { helper->Reload(); });
}

void KelvaronsInterface::ResetKelvarons(const Tab<int>* indexes) {
  InBatch(HelpersAt(indexes), [](KelvaronsHelper* helper) { ResetReference(helper); });
}

void KelvaronsInterface::MergeKelvarons(const Tab<int>* indexes) {
  // A merged reference is gone with its helper node: a position given twice
  // merges once (the helpers are told apart before any of them is merged).
  Tab<KelvaronsHelper*> merged;
  for (KelvaronsHelper* helper : HelpersAt(indexes))
    if (KelvaronsHelper::AppendUniqueHelper(merged, helper)) MergeReference(helper);
}

void KelvaronsInterface::DuplicateKelvarons(const Tab<int>* indexes) {
  if (HelpersAt(indexes).Count() == 0) return;
  DuplicateReferences(*indexes);
}

void KelvaronsInterface::RemoveKelvarons(const Tab<int>* indexes) {
  if (!indexes || indexes->Count() == 0) return;
  const INodeTab all = GetHelperNodes();
  if (all.Count() == 0) return;
  INodeTab nodes;
  for (int index : *indexes)
    if (index >= 0 && index < all.Count() && nodes.Find(all[index]) < 0) nodes.Append(all[index]);
  RemoveHelperNodes(std::move(nodes));
}

void KelvaronsInterface::RemoveAllKelvarons() {
  INodeTab nodes = GetHelperNodes();
  if (nodes.Count() == 0) return;
  RemoveHelperNodes(std::move(nodes));
}

void KelvaronsInterface::Action(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3,
                                float value) {
  RunDeveloperAction(index, ref, iface, index2, index3, value);
}

void KelvaronsInterface::AdvancedReset(int selection, const BitArray* category, const BitArray* parameters,
                                       const Tab<int>* references, const INodeTab* nodes) {
  RunAdvancedReset(selection, category, parameters, references, nodes);
}
