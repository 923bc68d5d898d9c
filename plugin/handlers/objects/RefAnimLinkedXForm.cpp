/*
 * Watches which node drives the modifier and passes over the other changes it reports.
 * SetReference and NotifyRefChanged both go through CaptureControlNode, which overwrites
 * controlNode_, so a caller that wants to compare must save the old value first. The rest of the
 * record's work, such as keeping an edited modifier, comes from RefAnimMod.
 */
#include "handlers/objects/RefAnimLinkedXForm.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "params/IParamBlock2.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimLinkedXFormClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLinkedXFormClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LINKED_XFORM, L"RefAnimLinkedXForm", REFANIM_SUPER_CLASS_ID,
                           RefAnimLinkedXForm::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLinkedXForm()); }
};

constexpr ParamID kControlNodeParam = 0;

} // namespace

MSTR& RefAnimLinkedXForm::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LINKED_XFORM); }

void RefAnimLinkedXForm::SetReference(int i, RefTargetHandle rtarg) {
  RefAnimMod::SetReference(i, rtarg);
  // Without this, the first change message after binding would be compared with the previous
  // modifier's node.
  if (i <= 0) CaptureControlNode();
}

void RefAnimLinkedXForm::CaptureControlNode() {
  ReferenceTarget* mod = GetAnim();
  IParamBlock2* block = mod ? mod->GetParamBlock(0) : nullptr;
  controlNode_ = block ? block->GetINode(kControlNodeParam, 0, 0) : nullptr;
}

RefResult RefAnimLinkedXForm::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                               RefMessage message, BOOL) {
  try {
    if (GetOperationState() != Idle || TestFlag(Modified)) return REF_STOP;
    if (message != REFMSG_CHANGE || !hTarget || hTarget != GetAnim()) return REF_STOP;
    // Undo only renews the remembered node. If it went back from B to A and B stayed remembered,
    // the next ordinary message would look like an edit.
    if (IsHoldRestoring()) {
      CaptureControlNode();
      return REF_STOP;
    }
    INode* before = controlNode_;
    CaptureControlNode();
    if (controlNode_ != before) SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimLinkedXForm::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLinkedXForm;
  BaseClone(this, copy, remap);
  return copy;
}

ClassDesc2* GetRefAnimLinkedXFormDesc() {
  static RefAnimLinkedXFormClassDesc desc;
  return &desc;
}
