#include "Interface.h"

#include "INode.h"
#include "NodeRestore.h"
#include "anim/MatrixControl.h"
#include "core/MaxException.h"
#include "notify/Notify.h"
#include "objects/Object.h"
#include "undo/Hold.h"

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

// Depth-first, parents before children; answers false when visit stopped.
bool Walk(INode* node, const std::function<bool(INode*)>& visit) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    if (!visit(child) || !Walk(child, visit)) return false;
  }
  return true;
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
  node->SetTMController(new MatrixControl());
  if (obj) {
    node->SetObjectRef(obj);
    MSTR name;
    obj->InitNodeName(name);
    node->name_ = name;
  }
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
  BroadcastNotification(NOTIFY_SCENE_PRE_DELETED_NODE, node);
  // A pre-delete handler may have freed the node (a scene reset).
  if (Animatable::GetAnimByHandle(handle) != node || !node->IsInScene()) return;

  const bool holding = theHold.Holding();
  if (holding) theHold.Put(new NodeDeleteRestore(node));

  const TimeValue t = time_;
  while (node->NumberOfChildren() > 0) root_->Reparent(node->GetChildNode(0), t, keepChildTM);
  node->RemoveFromParent();
  node->parent_ = nullptr;
  node->inScene_ = false;

  node->DeleteAllRefsFromMe();
  node->NotifyDependents(FOREVER, PART_ALL, REFMSG_TARGET_DELETED, 0, FALSE);
  DirectDependents dependents(node);
  node->DoEnumDependents(&dependents);
  for (AnimHandle handle : dependents.makers)
    if (auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(handle)))
      maker->DeleteAllRefsToTarget(node);

  node->deleting_ = false;
  BroadcastNotification(NOTIFY_SCENE_POST_DELETED_NODE);
  if (!holding) FreeNode(node);
}

void Interface::FreeNode(INode* node) {
  // Whatever still depends on the node (an undo keeper) is released by the
  // reference system when the node goes.
  node->DeleteAllRefsFromMe();
  node->DeleteThis();
}

INode* Interface::GetINodeByName(const MCHAR* name) {
  if (!name) return nullptr;
  const MSTR wanted(name);
  INode* found = nullptr;
  Walk(root_, [&](INode* node) {
    if (wanted == node->GetName()) found = node;
    return found == nullptr;
  });
  return found;
}

INode* Interface::GetINodeByHandle(ULONG handle) {
  INode* found = nullptr;
  Walk(root_, [&](INode* node) {
    if (node->GetHandle() == handle) found = node;
    return found == nullptr;
  });
  return found;
}

void Interface::EnumerateNodes(const std::function<bool(INode*)>& visit) { Walk(root_, visit); }

void Interface::ResetScene() {
  // Records may name any node; they go first, freeing the nodes that
  // deletions kept for undo.
  theHold.ClearUndoBuffer();
  theHold.Suspend();
  std::vector<INode*> doomed;
  Walk(root_, [&](INode* node) {
    doomed.push_back(node);
    return true;
  });
  // Children before parents, each taken out of the tree before it goes.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    INode* node = *it;
    node->RemoveFromParent();
    node->parent_ = nullptr;
    node->inScene_ = false;
    FreeNode(node);
  }
  theHold.Resume();
}

Interface* GetCOREInterface() {
  static Interface core;
  return &core;
}
