// The batch's parking of the node-view material editor: view nodes that show
// tracked materials, maps or controllers leave their views for the batch, so
// the views neither keep old objects alive nor show them while they are
// replaced, and come back afterwards at their places, showing whatever
// replaced their objects. The objects and their material-related dependents
// are kept by reference in containers under a holder node, so replacements
// made during the batch are followed.
//
// Hazard: the editor is reached only through its published functions, and
// the view and node interfaces it hands out are good only until the views
// change; none is kept beyond one call of Store or Restore.
#include "helper/BatchBracket.h"

#include "core/Interval.h"
#include "params/IParamBlock2.h"
#include "plugins/CreateInstance.h"
#include "records/KindClassifier.h"
#include "records/RefAnim.h"
#include "records/RefHolder.h"
#include "refs/RefTargContainer.h"
#include "refs/ReferenceTarget.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/FPInterface.h"
#include "util/HostWindows.h"
#include "util/SceneQueries.h"
#include "util/StandInObjects.h"

#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

constexpr Interface_ID kViewInterfaceId(0x02E3728C, 0x76591A85);

// Published function ids of the editor, its views and their nodes.
constexpr FunctionID kEditorNumViews = 3;
constexpr FunctionID kEditorGetView = 6;
constexpr FunctionID kViewNumNodes = 2;
constexpr FunctionID kViewGetNode = 3;
constexpr FunctionID kViewFindNode = 4;
constexpr FunctionID kViewCreateNode = 5;
constexpr FunctionID kViewDeleteSelection = 6;
constexpr FunctionID kViewClearSelection = 7;
constexpr FunctionID kNodeGetPosition = 2;
constexpr FunctionID kNodeSetPosition = 3;
constexpr FunctionID kNodeSelect = 5;
constexpr FunctionID kNodeGetTarget = 7;

// The parts told when objects change places under their dependents.
constexpr PartID kSwapParts = 0x800037FF;

// Nodes stranded beyond this distance from the origin are brought back.
constexpr float kStrayLimit = 1000000.0f;
constexpr float kStrayStep = 100.0f;

struct SMEDep {
  ReferenceMaker* maker = nullptr; // the dependent that references the target
  int refIndex = 0;                // which of its references
  int swapped = 0;                 // pointed at the placeholder for the batch
};

struct SMENodeInfo {
  int viewIndex = 0;
  float x = 0.0f;
  float y = 0.0f;
  ReferenceTarget* target = nullptr;
  // The stand-in controller, by handle: it is deleted as soon as nothing
  // references it, possibly during the batch.
  AnimHandle placeholder = 0;
  std::vector<SMEDep> deps;
};

struct SMENodePos {
  FPInterface* node = nullptr;
  float x = 0.0f;
  float y = 0.0f;
};

// By handle: a scene reset during the batch may have freed the node.
ULONG slateHolderHandle = 0;
std::vector<SMENodeInfo> smeNodeInfos;

FPValue IntArg(int i) { return FPValue(TYPE_INT, i); }

FPValue RefArg(ReferenceTarget* target) {
  FPValue v;
  v.LoadRefTarg(target);
  return v;
}

FPValue PointArg(float x, float y) {
  FPValue v;
  v.LoadPoint3(Point3(x, y, 0.0f));
  return v;
}

FPValue BoolArg(BOOL on) {
  FPValue v;
  v.LoadBool(on);
  return v;
}

FPValue Call(FPInterface* fpi, FunctionID fid, FPParams params = {}) {
  FPValue result;
  if (fpi->Invoke(fid, result, &params) != FPS_OK) result.Free();
  return result;
}

int CallInt(FPInterface* fpi, FunctionID fid) {
  const FPValue v = Call(fpi, fid);
  return v.type == TYPE_INT ? v.i : 0;
}

FPInterface* CallInterface(FPInterface* fpi, FunctionID fid, FPParams params = {}) {
  const FPValue v = Call(fpi, fid, std::move(params));
  return v.type == TYPE_INTERFACE ? v.fpi : nullptr;
}

ReferenceTarget* CallTarget(FPInterface* fpi, FunctionID fid) {
  const FPValue v = Call(fpi, fid);
  return v.type == TYPE_REFTARG ? v.r : nullptr;
}

// (0, 0) when the node does not answer a position.
Point3 NodePosition(FPInterface* node) {
  const FPValue v = Call(node, kNodeGetPosition);
  return v.type == TYPE_POINT3 && v.p ? *v.p : Point3(0.0f, 0.0f, 0.0f);
}

// View index of the editor, or null when it is gone or no view.
FPInterface* GetView(FPInterface* sme, int index) {
  FPInterface* view = CallInterface(sme, kEditorGetView, {IntArg(index)});
  return view && view->GetID() == kViewInterfaceId ? view : nullptr;
}

ReferenceTarget* LivePlaceholder(AnimHandle handle) {
  return handle ? dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle)) : nullptr;
}

void TellSwapped(ReferenceTarget* target) {
  target->NotifyDependents(FOREVER, kSwapParts, REFMSG_SUBANIM_STRUCTURE_CHANGED, NOTIFY_ALL, TRUE);
  target->NotifyDependents(FOREVER, kSwapParts, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
}

BOOL IsMaterialRelated(Animatable* object, std::unordered_set<Animatable*>& visited) {
  if (!object) return FALSE;
  if (HasInterface4112(object)) return TRUE;
  const SClass_ID sclass = object->SuperClassID();
  if (sclass == MATERIAL_CLASS_ID || sclass == TEXMAP_CLASS_ID) return TRUE;
  // Reference graphs may hold cycles: an object met again answers no.
  if (!visited.insert(object).second) return FALSE;
  if (sclass == PARAMETER_BLOCK2_CLASS_ID) {
    auto* block = dynamic_cast<IParamBlock2*>(object);
    ReferenceMaker* owner = block ? block->GetOwner() : nullptr;
    return owner && owner->IsRefMaker() && IsMaterialRelated(owner, visited);
  }
  auto* target = dynamic_cast<ReferenceTarget*>(object);
  if (!target) return FALSE;
  DependentIterator it(target);
  while (ReferenceMaker* dependent = it.Next())
    if (dependent->IsRefMaker() && IsMaterialRelated(dependent, visited)) return TRUE;
  return FALSE;
}

// The material-related dependents of info.target and their references to it;
// for a tracked controller, the untracked ones are to be swapped to a
// default controller, made at the first need.
void CollectDependents(SMENodeInfo& info) {
  ReferenceTarget* target = info.target;
  const bool controller = HasInterface4112(target) != FALSE;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    if (!maker->IsRefMaker() || !IsMaterialRelated(maker)) continue;
    int swapped = 0;
    if (controller && !HasRefAnims(maker)) {
      if (!info.placeholder) {
        Animatable* made = CreateDefaultController(target->SuperClassID(), target->ClassID());
        if (dynamic_cast<ReferenceTarget*>(made))
          info.placeholder = Animatable::GetHandleByAnim(made);
        else if (made)
          made->DeleteThis();
      }
      swapped = info.placeholder ? 1 : 0;
    }
    for (int k = 0; k < maker->NumRefs(); ++k)
      if (maker->GetReference(k) == target && maker->CanTransferReference(k)) info.deps.push_back({maker, k, swapped});
  }
}

// Holds every record's target and dependents in a container under a new
// holder node, then points the swapped dependents at their placeholders.
void HoldTargets() {
  auto* holder = new RefHolder(static_cast<int>(smeNodeInfos.size()));
  slateHolderHandle = GetCOREInterface()->CreateObjectNode(holder)->GetHandle();
  for (std::size_t i = 0; i < smeNodeInfos.size(); ++i) {
    auto* container =
        dynamic_cast<RefTargContainer*>(CreateInstance(REF_TARGET_CLASS_ID, REFTARG_CONTAINER_CLASS_ID));
    if (!container) continue;
    container->AppendItem(smeNodeInfos[i].target);
    for (const SMEDep& dep : smeNodeInfos[i].deps) container->AppendItem(dynamic_cast<ReferenceTarget*>(dep.maker));
    holder->ReplaceReference(static_cast<int>(i), container);
  }
  for (SMENodeInfo& info : smeNodeInfos) {
    ReferenceTarget* placeholder = LivePlaceholder(info.placeholder);
    if (!placeholder) continue;
    for (const SMEDep& dep : info.deps)
      if (dep.swapped) dep.maker->ReplaceReference(dep.refIndex, placeholder, FALSE);
    // A placeholder that took no reference would be left to nobody.
    if (!placeholder->HasDependents()) {
      placeholder->DeleteThis();
      info.placeholder = 0;
      continue;
    }
    TellSwapped(placeholder);
  }
}

// Re-reads targets and dependents from the containers: they now hold what
// replaced the stored objects during the batch.
void RereadTargets(RefHolder* holder) {
  for (std::size_t i = 0; i < smeNodeInfos.size(); ++i) {
    SMENodeInfo& info = smeNodeInfos[i];
    info.target = nullptr;
    const int index = static_cast<int>(i);
    auto* container = index < holder->NumRefs() ? dynamic_cast<RefTargContainer*>(holder->GetReference(index)) : nullptr;
    if (!container || container->GetNumItems() == 0) continue;
    info.target = container->GetItem(0);
    for (std::size_t j = 0; j < info.deps.size(); ++j)
      info.deps[j].maker = container->GetItem(static_cast<int>(j) + 1);
  }
}

void ShowAgain(FPInterface* sme, const SMENodeInfo& info, std::vector<SMENodePos>& moved) {
  for (const SMEDep& dep : info.deps)
    if (dep.maker && dep.refIndex < dep.maker->NumRefs()) dep.maker->ReplaceReference(dep.refIndex, info.target);
  TellSwapped(info.target);

  FPInterface* view = GetView(sme, info.viewIndex);
  if (!view) return;
  if (!CallInterface(view, kViewFindNode, {RefArg(info.target)})) {
    if (FPInterface* node = CallInterface(view, kViewCreateNode, {RefArg(info.target), PointArg(info.x, info.y)}))
      moved.push_back({node, info.x, info.y});
  }
  if (ReferenceTarget* placeholder = LivePlaceholder(info.placeholder)) {
    if (FPInterface* shown = CallInterface(view, kViewFindNode, {RefArg(placeholder)})) {
      Call(view, kViewClearSelection);
      Call(shown, kNodeSelect, {BoolArg(TRUE)});
      Call(view, kViewDeleteSelection);
    }
  }
}

// Nodes of tracked objects that lie beyond a million units go back near the
// origin, 100 units apart, in one sequence across all views.
void TidyStrayNodes(FPInterface* sme) {
  float next = 0.0f;
  const int numViews = CallInt(sme, kEditorNumViews);
  for (int v = 0; v < numViews; ++v) {
    FPInterface* view = GetView(sme, v);
    if (!view) continue;
    const int numNodes = CallInt(view, kViewNumNodes);
    for (int i = 0; i < numNodes; ++i) {
      FPInterface* node = CallInterface(view, kViewGetNode, {IntArg(i)});
      if (!node || !HasRefAnims(CallTarget(node, kNodeGetTarget))) continue;
      const Point3 p = NodePosition(node);
      if (std::fabs(p.x) <= kStrayLimit && std::fabs(p.y) <= kStrayLimit) continue;
      Call(node, kNodeSetPosition, {PointArg(next, next)});
      next += kStrayStep;
    }
  }
}

} // namespace

BOOL IsMaterialRelated(Animatable* object) {
  std::unordered_set<Animatable*> visited;
  return IsMaterialRelated(object, visited);
}

void BatchBracket::StoreSlateEditorState() {
  FPInterface* sme = GetSMEInterface();
  if (!sme) return;
  slateHolderHandle = 0;
  smeNodeInfos.clear();

  std::vector<FPInterface*> views;
  const int numViews = CallInt(sme, kEditorNumViews);
  for (int v = 0; v < numViews; ++v) {
    FPInterface* view = GetView(sme, v);
    if (!view) continue;
    views.push_back(view);
    Call(view, kViewClearSelection);
    const int numNodes = CallInt(view, kViewNumNodes);
    for (int i = 0; i < numNodes; ++i) {
      FPInterface* node = CallInterface(view, kViewGetNode, {IntArg(i)});
      ReferenceTarget* target = node ? CallTarget(node, kNodeGetTarget) : nullptr;
      if (!target || !HasRefAnims(target)) continue;
      Call(node, kNodeSelect, {BoolArg(TRUE)});
      const Point3 p = NodePosition(node);
      SMENodeInfo info;
      info.viewIndex = v;
      info.x = p.x;
      info.y = p.y;
      info.target = target;
      CollectDependents(info);
      smeNodeInfos.push_back(std::move(info));
    }
  }
  if (!smeNodeInfos.empty()) HoldTargets();
  for (FPInterface* view : views) Call(view, kViewDeleteSelection);
}

void BatchBracket::RestoreSlateEditorState() {
  if (!slateHolderHandle) return;
  Interface* ip = GetCOREInterface();
  const ULONG handle = slateHolderHandle;
  slateHolderHandle = 0;
  INode* holderNode = ip->GetINodeByHandle(handle);
  FPInterface* sme = GetSMEInterface();
  // The holder node and the records go even when a step below fails.
  const auto forget = [ip, handle] {
    smeNodeInfos.clear();
    if (INode* n = ip->GetINodeByHandle(handle)) ip->DeleteNode(n, FALSE);
  };
  auto* holder = holderNode ? dynamic_cast<RefHolder*>(GetBaseObject(holderNode)) : nullptr;
  try {
    if (holder && sme) {
      RereadTargets(holder);
      std::vector<SMENodePos> moved;
      for (const SMENodeInfo& info : smeNodeInfos)
        if (info.target) ShowAgain(sme, info, moved);
      for (const SMENodePos& pos : moved) Call(pos.node, kNodeSetPosition, {PointArg(pos.x, pos.y)});
    }
  } catch (...) {
    forget();
    throw;
  }
  forget();
  if (holder && sme) TidyStrayNodes(sme);
}
