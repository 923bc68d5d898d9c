/*
 * Adds or removes look-at targets for the scene nodes that carry an object. Both operations first
 * gather the nodes into a list, then change controllers, so the dependents are not altered while
 * they are being walked.
 */
#include "LookAtTargets.h"

#include "TargetObject.h"
#include "anim/LookAtControl.h"
#include "anim/PRSControl.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <vector>

namespace {

// The scene nodes that carry object, found by walking its dependents up to
// the nodes (through derived objects and modifiers), never past a node.
std::vector<INode*> NodesCarrying(ReferenceTarget* object) {
  class Collect : public DependentEnumProc {
  public:
    explicit Collect(ReferenceTarget* object) : object_(object) {}
    int proc(ReferenceMaker* maker) override {
      auto* node = dynamic_cast<INode*>(maker);
      if (!node) return DEP_ENUM_CONTINUE;
      Object* carried = node->GetObjectRef() ? node->GetObjectRef()->FindBaseObject() : nullptr;
      // A node can be reached without having this object as its base, so the base object is
      // compared as well.
      if (node->IsInScene() && static_cast<ReferenceTarget*>(carried) == object_) nodes.push_back(node);
      return DEP_ENUM_SKIP;
    }
    std::vector<INode*> nodes;

  private:
    ReferenceTarget* object_;
  } collect(object);
  object->DoEnumDependents(&collect);
  return collect.nodes;
}

} // namespace

void GiveTargetNodes(ReferenceTarget* object) {
  Interface* ip = GetCOREInterface();
  const TimeValue t = ip->GetTime();
  for (INode* node : NodesCarrying(object)) {
    auto* looking = dynamic_cast<LookAtControl*>(node->GetTMController());
    // A LookAtControl that looks at nothing does not count as targeted; its node goes on and gets
    // a target.
    if (looking && looking->GetTarget()) continue;
    const Matrix3 tm = node->GetNodeTM(t);
    INode* target = ip->CreateObjectNode(new TargetObject);
    MSTR name(node->GetName());
    name += L".Target";
    ip->MakeNameUnique(name);
    target->SetName(name.data());
    Matrix3 at;
    // Row 2 is the node's Z axis, normalised so that scale does not stretch the distance. An
    // unrotated node at (0,0,200) gets its target at (0,0,40).
    at.SetTrans(tm.GetTrans() - tm.GetRow(2).Normalize() * kNewTargetDistance);
    target->SetNodeTM(t, at);
    auto* lookAt = new LookAtControl();
    if (Control* old = node->GetTMController()) lookAt->Copy(old);
    lookAt->SetTarget(target);
    node->SetTMController(lookAt);
  }
}

void TakeTargetNodes(ReferenceTarget* object) {
  Interface* ip = GetCOREInterface();
  const TimeValue t = ip->GetTime();
  for (INode* node : NodesCarrying(object)) {
    auto* looking = dynamic_cast<LookAtControl*>(node->GetTMController());
    if (!looking) continue;
    INode* target = looking->GetTarget();
    // The target and transform are read before the controller is replaced, since both depend on
    // the old one.
    const Matrix3 tm = node->GetNodeTM(t);
    node->SetTMController(new PRSControl());
    node->SetNodeTM(t, tm);
    Object* targetObject = target && target->GetObjectRef() ? target->GetObjectRef()->FindBaseObject() : nullptr;
    if (targetObject && targetObject->ClassID() == TARGET_OBJECT_CLASS_ID && target->IsInScene())
      ip->DeleteNode(target);
  }
}
