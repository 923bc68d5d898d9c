#include "RigTransformControl.h"

#include "ClassDirectory.h"
#include "notify/Notify.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <vector>

namespace {

class RigTransformControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new RigTransformControl()); }
  const MCHAR* ClassName() override { return L"Rig Transform"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"RigTransform"; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return RIG_TRANSFORM_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// A node about to be deleted takes the rig nodes that name it as their root
// along: each is deleted inside this deletion (with its own notifications),
// and their own rig nodes follow them the same way. An undo or redo that
// takes the root out replays the rig nodes' own records instead.
void TakeRigAlong(void*, NotifyInfo* info) {
  auto* root = static_cast<INode*>(info->callParam);
  if (!root || RigTransformControl::LiveCount() == 0 || theHold.RestoreOrRedoing()) return;
  // The rig controllers naming the root reference it, and their nodes
  // reference them: found through the dependents, without a scene walk (one
  // per deleted node would make deleting many nodes quadratic). They go in
  // the order their controllers came to name the root.
  std::vector<ULONG> along;
  Interface* ip = GetCOREInterface();
  // Walked in place: nothing here changes a link until the deletions below,
  // and every deleted node asks.
  DependentIterator makers(root);
  while (ReferenceMaker* maker = makers.Next()) {
    // A rig controller is a transform controller: other dependents (records,
    // for one) are passed over before the cast, which for a class of many
    // bases costs more than the rest of the handler.
    if (maker->SuperClassID() != CTRL_MATRIX3_CLASS_ID) continue;
    auto* ctrl = dynamic_cast<RigTransformControl*>(maker);
    if (!ctrl || ctrl->GetRigRoot() != root) continue;
    DependentIterator users(ctrl);
    while (ReferenceMaker* user = users.Next()) {
      auto* node = dynamic_cast<INode*>(user);
      if (node && node != root && node->GetTMController() == ctrl) along.push_back(node->GetHandle());
    }
  }
  // By handle, among the scene's nodes: each deletion may delete (and free)
  // others.
  for (ULONG handle : along)
    if (INode* node = ip->GetINodeByHandle(handle)) ip->DeleteNode(node, FALSE);
}

[[maybe_unused]] const bool kRegistered = [] {
  static RigTransformControlClassDesc desc;
  std::wstring whyNot;
  RegisterNotification(TakeRigAlong, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

RigTransformControl::RigTransformControl(INode* root, const Matrix3& local) : MatrixControl(local) {
  ++live_;
  if (root) ReplaceReference(0, root);
}

RigTransformControl::~RigTransformControl() { --live_; }

void RigTransformControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Rig Transform"); }

INode* RigTransformControl::GetRigRoot() { return dynamic_cast<INode*>(root_); }

ReferenceTarget* RigTransformControl::Clone(RemapDir& remap) {
  auto* rootCopy = dynamic_cast<INode*>(remap.FindMapping(root_));
  auto* copy = new RigTransformControl(rootCopy ? rootCopy : GetRigRoot(), GetLocalTM());
  BaseClone(this, copy, remap);
  return copy;
}
