/*
 * Tracks a node's transform controller without reacting to its messages; the special step is in
 * Collect, which during an unload gives the node a constant identity controller after the base
 * collect has run.
 */
#include "handlers/rigs/RefAnimLinkTM.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "records/EmptyController.h"
#include "scene/INode.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimLinkTMClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLinkTMClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LINK_TM, L"RefAnimLinkTM", REFANIM_SUPER_CLASS_ID,
                           RefAnimLinkTM::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLinkTM()); }
};

} // namespace

RefResult RefAnimLinkTM::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_STOP;
}

ReferenceTarget* RefAnimLinkTM::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLinkTM;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimLinkTM::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (GetOperationState() != Unloading || !root || root->SuperClassID() != BASENODE_CLASS_ID) return;
  auto* node = dynamic_cast<INode*>(root);
  // A node that has since received another transform controller keeps it. The GetAnim() test
  // matters too: without it, an unbound record would match a node that has no controller, since
  // both pointers are null.
  if (node && GetAnim() && node->GetTMController() == GetAnim())
    node->SetTMController(new EmptyController(Matrix3(1)));
}

MSTR& RefAnimLinkTM::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LINK_TM); }

ClassDesc2* GetRefAnimLinkTMDesc() {
  static RefAnimLinkTMClassDesc desc;
  return &desc;
}
