#include "Interface.h"

#include "INode.h"
#include "LayerManager.h"
#include "NodeHandles.h"
#include "NodeRestore.h"
#include "SceneEventManager.h"
#include "SceneXRefs.h"
#include "SelectionRestore.h"
#include "anim/PRSControl.h"
#include "core/MaxException.h"
#include "notify/Notify.h"
#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "undo/Hold.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Collects the makers that depend on a node and show themselves to
// enumerations. Undo records' hidden keepers are left alone: they keep the
// node for their own undo and let go when the undo buffer drops them.
class DirectDependents : public DependentEnumProc {
public:
  explicit DirectDependents(ReferenceTarget* target) : target_(target) {}
  int proc(ReferenceMaker* rmaker) override {
    if (rmaker == target_) return DEP_ENUM_CONTINUE;
    makers.push_back(Animatable::GetHandleByAnim(rmaker));
    return DEP_ENUM_SKIP;
  }
  std::vector<AnimHandle> makers;

private:
  ReferenceTarget* target_;
};

// Collects the nodes that show a level: those referencing it, directly or
// under their world-space derived object.
class NodesShowing : public DependentEnumProc {
public:
  explicit NodesShowing(ReferenceTarget* level) : level_(level) {}
  int proc(ReferenceMaker* rmaker) override {
    if (rmaker == level_) return DEP_ENUM_CONTINUE;
    if (auto* node = dynamic_cast<INode*>(rmaker)) {
      nodes.push_back(Animatable::GetHandleByAnim(node));
      return DEP_ENUM_SKIP;
    }
    auto* ws = dynamic_cast<IDerivedObject*>(rmaker);
    return ws && ws->IsWorldSpace() ? DEP_ENUM_CONTINUE : DEP_ENUM_SKIP;
  }
  std::vector<AnimHandle> nodes;

private:
  ReferenceTarget* level_;
};

// A new object-space level over obj for a first modifier. Instances share
// obj, so the level goes where they all show it: every reference to obj that
// may move (the nodes', their world-space levels', any other maker's that
// allows it) takes the level instead; makers that refuse (undo keepers,
// records tracking obj itself) keep obj. Making one instance unique is
// another step.
IDerivedObject* NewSharedLevel(Object* obj) {
  IDerivedObject* level = CreateDerivedObject(obj);
  level->TransferReferences(obj);
  NodesShowing showing(level);
  level->DoEnumDependents(&showing);
  for (AnimHandle handle : showing.nodes)
    if (auto* node = static_cast<INode*>(Animatable::GetAnimByHandle(handle)))
      node->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return level;
}

} // namespace

Interface::Interface() : root_(new INode(true)) {}

Interface::~Interface() {
  ResetScene();
  root_->DeleteThis();
}

INode* Interface::GetRootNode() { return root_; }

INode* Interface::CreateEmptyNode() {
  auto* node = new INode(false);
  node->InsertUnder(root_, -1);
  return node;
}

INode* Interface::CreateObjectNode(Object* obj) {
  INode* node = CreateEmptyNode();
  // Undoable as one step with what is made for it; see NodeRestore.h.
  const bool holding = theHold.Holding();
  if (holding) theHold.Put(new NodeCreateRestore(node));
  // The host's default: position, rotation and scale each a linear key
  // controller, so each part of a transform can be keyed (and followed) apart.
  node->SetTMController(new PRSControl());
  // A new node starts on the current layer; that is part of its making, not
  // a change of layer.
  theHold.Suspend();
  node->ReplaceReference(INode::LAYER_REF, GetCOREInterface13()->GetLayerManager()->GetCurrentLayer());
  theHold.Resume();
  if (obj) {
    node->SetObjectRef(obj);
    MSTR name;
    obj->InitNodeName(name);
    node->PutName(std::move(name));
  }
  if (holding) theHold.Put(new NodeCreatedRestore(node));
  BroadcastNotification(NOTIFY_NODE_CREATED, node);
  BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, node);
  return node;
}

void Interface::DeleteNode(INode* node, BOOL keepChildTM) {
  if (!node) return;
  if (node->IsRootNode()) throw MAXException(L"DeleteNode: the scene root node cannot be deleted");
  if (!node->IsInScene())
    throw MAXException(FormatWide(L"DeleteNode: node \"%s\" is not in the scene", node->GetName()), 0);

  // A handler told of this deletion that deletes the node again leaves the
  // work to this call.
  if (node->deleting_) return;
  node->deleting_ = true;
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  // Handlers told of the coming deletion may delete other nodes (nested
  // deletions run to the end inside this call) or free this one (a scene
  // reset): the node is looked up again after each.
  auto gone = [&] { return Animatable::GetAnimByHandle(handle) != node || !node->IsInScene(); };
  try {
    BroadcastNotification(NOTIFY_SCENE_PRE_DELETED_NODE, node);
    if (gone()) return;
    node->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_PRE_DELETE);
    if (gone()) return;
  } catch (...) {
    // The node stays, and a later DeleteNode must still delete it.
    if (!gone()) node->deleting_ = false;
    throw;
  }

  const bool holding = theHold.Holding();
  if (holding) theHold.Put(new NodeDeleteRestore(node));

  if (node->Selected()) {
    selection_.Remove(node);
    SyncModifyPanel();
  }
  const TimeValue t = time_;
  // A child that the same DeleteNodes call deletes later with every node
  // below it goes anyway, and nothing that stays depends on where it stands:
  // its placement is not worked out to be kept.
  while (node->NumberOfChildren() > 0) {
    INode* child = node->GetChildNode(0);
    root_->Reparent(child, t, keepChildTM && !child->goesWhole_);
  }
  node->TakeOutOfTree();

  // Freed below when nothing is recorded, the node never gets its
  // references back: its slots are emptied in one walk, with no search of
  // them per target.
  if (holding) node->DeleteAllRefsFromMe();
  else node->ReleaseSlots();
  node->NotifyDependents(FOREVER, PART_ALL, REFMSG_TARGET_DELETED, 0, FALSE);
  // A node nothing references has no slot to empty: no walk is set up.
  if (node->HasDependents()) {
    DirectDependents dependents(node);
    node->DoEnumDependents(&dependents);
    for (AnimHandle handle : dependents.makers)
      if (auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(handle)))
        maker->DeleteAllRefsToTarget(node);
  }

  node->deleting_ = false;
  if (holding) theHold.Put(new NodeDeletedRestore(node));
  BroadcastNotification(NOTIFY_SCENE_POST_DELETED_NODE);
  if (!holding) FreeNode(node);
}

void Interface::FreeNode(INode* node) {
  // Whatever still depends on the node (an undo keeper) is released by the
  // reference system when the node goes. A node its deletion just emptied
  // has no slot to go through again.
  if (std::any_of(std::begin(node->refs_), std::end(node->refs_), [](ReferenceTarget* ref) { return ref != nullptr; }))
    node->DeleteAllRefsFromMe();
  node->DeleteThis();
}

INode* Interface::GetINodeByName(const MCHAR* name) {
  if (!name) return nullptr;
  names_.Keep(root_);
  return names_.First(name);
}

INode* Interface::GetINodeByNameIgnoringCase(std::wstring_view name) {
  names_.Keep(root_);
  return names_.FirstIgnoringCase(name);
}

void Interface::MakeNameUnique(MSTR& name) {
  names_.Keep(root_);
  const std::wstring_view wanted(name.data());
  if (!names_.Holds(wanted)) return;
  std::wstring_view stem = wanted;
  while (!stem.empty() && stem.back() >= L'0' && stem.back() <= L'9') stem.remove_suffix(1);
  name = MSTR(FormatWide(L"%ls%03u", std::wstring(stem).c_str(), names_.FirstFree(stem)));
}

INode* Interface::GetINodeByHandle(ULONG handle) {
  // The nodes below the root only: a deleted node kept for undo, one being
  // read from a file and the root itself are not found.
  INode* node = NodeHandles::Find(handle);
  if (!node || node == root_) return nullptr;
  for (INode* up = node->GetParentNode(); up; up = up->GetParentNode())
    if (up == root_) return node;
  return nullptr;
}

bool Interface::Walk(INode* node, const std::function<bool(INode*)>& visit) {
  // Most nodes are leaves: they cost no call of their own.
  return node->children_.AllOf(
      [&](INode* child) { return visit(child) && (child->children_.Empty() || Walk(child, visit)); });
}

void Interface::EnumerateNodes(const std::function<bool(INode*)>& visit) { Walk(root_, visit); }

void Interface::ResetScene() {
  // Records may name any node; they go first, freeing the nodes that
  // deletions kept for undo.
  theHold.ClearUndoBuffer();
  theHold.Suspend();
  selection_.Clear();
  SceneXRefs::Get().Clear();
  std::vector<INode*> doomed;
  Walk(root_, [&](INode* node) {
    doomed.push_back(node);
    return true;
  });
  // Children before parents, each taken out of the tree before it goes.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    INode* node = *it;
    node->TakeOutOfTree();
    FreeNode(node);
  }
  GetCOREInterface13()->GetLayerManager()->Reset();
  theHold.Resume();
}

namespace {

bool Selectable(INode* node) { return node && !node->IsRootNode() && node->IsInScene(); }

} // namespace

int& Interface::SelectionSlot::Of(INode* node) { return node->selectionSlot_; }

int Interface::GetSelNodeCount() { return selection_.Count(); }

INode* Interface::GetSelNode(int i) { return selection_.At(i); }

void Interface::SelectNode(INode* node, int clearSel) {
  if (!Selectable(node)) return;
  std::vector<INode*> next = clearSel ? std::vector<INode*>() : selection_.Items();
  std::vector<INode*> touched = clearSel ? selection_.Items() : std::vector<INode*>();
  if (clearSel || !node->Selected()) next.push_back(node);
  touched.push_back(node);
  SetSelection(next, touched);
}

void Interface::DeSelectNode(INode* node) {
  if (!Selectable(node)) return;
  std::vector<INode*> next = selection_.Items();
  std::erase(next, node);
  SetSelection(next, {node});
}

// A node's own mark says whether the selection holds it, so a large tab
// costs no search of the selection per node.
void Interface::SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL /*redraw*/) {
  std::vector<INode*> touched;
  for (INode* node : nodes)
    if (Selectable(node)) touched.push_back(node);
  std::unordered_set<INode*> named;
  std::vector<INode*> next;
  if (sel) {
    next = selection_.Items();
    for (INode* node : touched)
      if (!node->Selected() && named.insert(node).second) next.push_back(node);
  } else {
    named.insert(touched.begin(), touched.end());
    selection_.ForEach([&](INode* node) {
      if (!named.count(node)) next.push_back(node);
    });
  }
  SetSelection(next, touched);
}

void Interface::ClearNodeSelection(BOOL /*redraw*/) {
  SetSelection({}, selection_.Items());
}

void Interface::SetSelection(const std::vector<INode*>& next, const std::vector<INode*>& touched) {
  if (theHold.Holding()) {
    std::vector<INode*> before = selection_.Items();
    if (next != before) theHold.Put(new SelectionRestore(before, next));
  }
  selection_.Assign(next);
  SceneEventManager::Get().SelectionSet(touched);
  SyncModifyPanel();
}

BOOL Interface::AddModifier(INode& node, Modifier& mod, int modIndex) {
  const SClass_ID sclass = mod.SuperClassID();
  if ((sclass != OSM_CLASS_ID && sclass != WSM_CLASS_ID) || !node.IsInScene() || node.IsRootNode() ||
      !node.GetObjectRef() || mod.TestAFlag(A_IS_DELETED))
    return FALSE;
  NotifyModAddDelParam param{&node, &mod};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_ADDED, &param);
  IDerivedObject* dobj = nullptr;
  if (sclass == WSM_CLASS_ID) {
    dobj = node.CreateWSMDerivedObject();
  } else {
    dobj = dynamic_cast<IDerivedObject*>(node.GetObjectRef());
    if (!dobj) dobj = NewSharedLevel(node.GetObjectRef());
  }
  dobj->AddModifier(&mod, nullptr, modIndex);
  BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &param);
  SyncModifyPanel();
  return TRUE;
}

BOOL Interface::DeleteModifier(INode& node, Modifier& mod) {
  // World space first, then the object-space levels from the top down.
  std::vector<IDerivedObject*> levels;
  if (IDerivedObject* ws = node.GetWSMDerivedObject()) levels.push_back(ws);
  for (auto* d = dynamic_cast<IDerivedObject*>(node.GetObjectRef()); d; d = dynamic_cast<IDerivedObject*>(d->GetObjRef()))
    levels.push_back(d);
  for (IDerivedObject* dobj : levels) {
    for (int i = 0; i < dobj->NumModifiers(); ++i) {
      if (dobj->GetModifier(i) != &mod) continue;
      NotifyModAddDelParam param{&node, &mod};
      BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &param);
      // The modifier must outlive the post notification even when the stack
      // held it alone.
      const bool locked = mod.TestAFlag(A_LOCK_TARGET);
      mod.SetAFlag(A_LOCK_TARGET);
      dobj->DeleteModifier(i);
      SyncModifyPanel();
      BroadcastNotification(NOTIFY_POST_MODIFIER_DELETED, &param);
      if (!locked) {
        mod.ClearAFlag(A_LOCK_TARGET);
        mod.MaybeAutoDelete();
      }
      return TRUE;
    }
  }
  return FALSE;
}

Interface* GetCOREInterface() {
  static Interface core;
  return &core;
}
