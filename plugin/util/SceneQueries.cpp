/*
 * Answers questions about the scene by enumerating all animatables, by walking child links down
 * from a node, by walking dependents up from a target, or by following a stack of derived objects
 * to its bottom. The upward searches stop at the first match, so with several candidates the order
 * of the dependents decides the answer. Nothing is kept between calls. PruneDeletedNodes relies on
 * handles that GetNodeHandles took earlier, so the caller must keep the two tables entry for
 * entry.
 */
#include "util/SceneQueries.h"

#include "entry/ClassIds.h"
#include "objects/IDerivedObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"

#include <unordered_set>
#include <vector>

namespace {

// Collects the animatables of one superclass.
class ClassEnum2 : public Animatable::EnumAnimList {
public:
  explicit ClassEnum2(SClass_ID superClassId) : superClassId_(superClassId) {}
  // Returning true keeps the enumeration going. The choice is left to Matches, so ClassEnum
  // narrows the result without a proc of its own.
  bool proc(Animatable* anim) override {
    if (Matches(anim)) found.Append(anim);
    return true;
  }
  Tab<Animatable*> found;

protected:
  virtual bool Matches(Animatable* anim) { return anim->SuperClassID() == superClassId_; }

private:
  SClass_ID superClassId_;
};

// Collects the animatables of one class.
class ClassEnum : public ClassEnum2 {
public:
  ClassEnum(SClass_ID superClassId, const Class_ID& classId) : ClassEnum2(superClassId), classId_(classId) {}

protected:
  // The superclass is tested first, so ClassID is asked only of animatables already in the right
  // family.
  bool Matches(Animatable* anim) override { return ClassEnum2::Matches(anim) && anim->ClassID() == classId_; }

private:
  Class_ID classId_;
};

// The owner search climbs through all three; AsDerivedObject, and with it GetBaseObject, accepts
// only the first.
constexpr SClass_ID kDerivedObjectSuperClasses[] = {GEN_DERIVOB_CLASS_ID, 12, 13};
constexpr Class_ID kLookAtControlClassId(0x2006, 0);

bool IsDerivedObjectClass(SClass_ID sc) {
  for (SClass_ID d : kDerivedObjectSuperClasses)
    if (sc == d) return true;
  return false;
}

// Depth first with a stack of its own (a deep hierarchy needs no deep
// recursion); each node is listed once, checked against a set so that the
// walk stays linear in the scene.
void AppendDescendants(INode* node, INodeTab& out) {
  std::unordered_set<INode*> listed;
  std::vector<INode*> pending;
  auto pushChildren = [&pending](INode* parent) {
    // Pushed last to first so that the stack gives them back in order: children A, B, C go in as
    // C, B, A, and A's whole subtree is listed before B.
    for (int i = parent->NumberOfChildren() - 1; i >= 0; --i)
      if (INode* child = parent->GetChildNode(i)) pending.push_back(child);
  };
  pushChildren(node);
  while (!pending.empty()) {
    INode* next = pending.back();
    pending.pop_back();
    // A node may be pushed twice, but only its first pop lists it and expands its children.
    if (!listed.insert(next).second) continue;
    out.Append(next);
    pushChildren(next);
  }
}

// Climbs depth first. The whole recursion shares seen, so a derived object reached by two paths is
// searched once and a cycle comes to an end.
INode* FindOwnerNodeVisiting(ReferenceTarget* target, std::unordered_set<ReferenceTarget*>& seen) {
  if (!seen.insert(target).second) return nullptr;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    const SClass_ID sc = maker->SuperClassID();
    if (sc == BASENODE_CLASS_ID) return static_cast<INode*>(maker);
    // A derived object is only a step on the way up. The IsRefTarget test must come before the
    // cast, and a branch without a node lets the loop go on to the next dependent.
    if (IsDerivedObjectClass(sc) && maker->IsRefTarget())
      if (INode* node = FindOwnerNodeVisiting(static_cast<ReferenceTarget*>(maker), seen)) return node;
  }
  return nullptr;
}

IDerivedObject* AsDerivedObject(Object* obj) {
  if (!obj || obj->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(obj->GetInterface(I_DERIVEDOBJECT));
}

} // namespace

Tab<Animatable*> GetClassInstances(SClass_ID superClassId) {
  ClassEnum2 e(superClassId);
  Animatable::EnumerateAllAnimatables(e);
  return e.found;
}

Tab<Animatable*> GetClassInstances(SClass_ID superClassId, const Class_ID& classId) {
  ClassEnum e(superClassId, classId);
  Animatable::EnumerateAllAnimatables(e);
  return e.found;
}

INodeTab GetDescendantNodes(INode* node) {
  INodeTab out;
  if (node) AppendDescendants(node, out);
  return out;
}

// The host's own walk visits the nodes in the descendants' order, each once,
// and builds no list of the whole scene: adding a reference asks for the
// helper nodes every time.
INodeTab GetHelperNodes() {
  INodeTab helpers;
  GetCOREInterface()->EnumerateNodes([&helpers](INode* node) {
    Object* obj = node->GetObjectRef();
    if (obj && obj->ClassID() == KELVARONS_HELPER_CLASS_ID) helpers.Append(node);
    return true;
  });
  return helpers;
}

Tab<ULONG> GetNodeHandles(const INodeTab& nodes) {
  Tab<ULONG> handles;
  // A null node still gets an entry, so that index i means the same node in both tables.
  for (INode* node : nodes) handles.Append(node ? node->GetHandle() : 0);
  return handles;
}

void PruneDeletedNodes(INodeTab& nodes, Tab<ULONG>& handles) {
  std::unordered_set<ULONG> inScene;
  // The root itself is not among its descendants, so an entry for the root node would be pruned.
  for (INode* node : GetDescendantNodes(GetCOREInterface()->GetRootNode())) inScene.insert(node->GetHandle());
  // Walking backward keeps the indices still to be checked valid: with handles 5, 8, 9 and 8 gone,
  // deleting entry 1 moves only 9, which was already checked.
  for (int i = nodes.Count() - 1; i >= 0; --i) {
    // An entry beyond the end of handles is judged as handle 0, the same as a null node.
    const ULONG handle = i < handles.Count() ? handles[i] : 0;
    if (inScene.count(handle)) continue;
    nodes.Delete(i, 1);
    if (i < handles.Count()) handles.Delete(i, 1);
  }
}

INode* FindOwnerNode(ReferenceTarget* target) {
  if (!target) return nullptr;
  std::unordered_set<ReferenceTarget*> seen;
  return FindOwnerNodeVisiting(target, seen);
}

// Takes two steps up: from the target to a look-at controller, then from that controller to a
// node. Only the first controller found is followed; when no node depends on it directly, the
// result is null.
INode* FindLookAtNode(INode* target) {
  if (!target) return nullptr;
  ReferenceTarget* lookAt = nullptr;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    if (maker->ClassID() == kLookAtControlClassId && maker->IsRefTarget()) {
      lookAt = static_cast<ReferenceTarget*>(maker);
      break;
    }
  }
  if (!lookAt) return nullptr;
  DependentIterator users(lookAt);
  while (ReferenceMaker* maker = users.Next())
    if (maker->SuperClassID() == BASENODE_CLASS_ID) return static_cast<INode*>(maker);
  return nullptr;
}

// Looks at direct dependents only. Unlike FindOwnerNode, it does not climb through derived
// objects.
bool IsUsedByNode(ReferenceTarget* target) {
  if (!target) return false;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next())
    if (maker->SuperClassID() == BASENODE_CLASS_ID) return true;
  return false;
}

bool IsLayerInScene(ILayer* layer) {
  if (!layer) return false;
  ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
  if (!manager) return false;
  DependentIterator it(layer);
  while (ReferenceMaker* maker = it.Next())
    if (maker == manager) return true;
  return false;
}

// Peels one derived object per turn: for a node holding A over B over a box, obj becomes A, B,
// then the box, for which AsDerivedObject returns null and ends the loop.
Object* GetBaseObject(INode* node) {
  Object* obj = node ? node->GetObjectRef() : nullptr;
  while (IDerivedObject* derived = AsDerivedObject(obj)) obj = derived->GetObjRef();
  return obj;
}
