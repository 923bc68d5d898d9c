/*
 * Follows a link constraint and its parameter block 0, and decides at re-apply which constraint
 * survives. SetAnim binds both, and NotifyRefChanged marks the record when the block changes or is
 * exchanged. Override looks up the recorded path: a Modified record puts its kept constraint in
 * place of the one found, any other record adopts the found one.
 */
#include "handlers/rigs/RefAnimLinkCtrl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "params/IParamBlock2.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimLinkCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLinkCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LINK_CTRL, L"RefAnimLinkCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimLinkCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLinkCtrl()); }
};

constexpr Class_ID kLinkConstraintClass(0x873FE764, 0xAABE8601);

ReferenceTarget* BlockOf(Animatable* anim) { return anim ? anim->GetParamBlock(0) : nullptr; }

} // namespace

RefTargetHandle RefAnimLinkCtrl::GetReference(int i) { return i <= 0 ? RefAnim::GetReference(0) : paramBlock_; }

void RefAnimLinkCtrl::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(i, rtarg);
  else paramBlock_ = rtarg;
}

RefResult RefAnimLinkCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  try {
    if (!TestFlag(Modified) && hTarget) {
      if (GetOperationState() != Idle) {
        // The constraint's current block is compared by pointer with the watched one, so a
        // structure message that leaves the block in place marks nothing.
        if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && hTarget == GetAnim() && BlockOf(GetAnim()) != paramBlock_)
          SetFlag(Modified, TRUE, TRUE);
      } else if (!IsHoldRestoring() && message == REFMSG_CHANGE && hTarget == paramBlock_) {
        SetFlag(Modified, TRUE, TRUE);
      }
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimLinkCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLinkCtrl;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimLinkCtrl::SetAnim(ReferenceTarget* anim) {
  // A null anim leaves the watched block as it is.
  if (anim) ReplaceReference(kBlockRef, BlockOf(anim));
  RefAnim::SetAnim(anim);
}

void RefAnimLinkCtrl::Override(Animatable* root) {
  ReferenceTarget* kept = GetAnim();
  if (!kept) return;
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used)) return;
  ReferenceTarget* fresh = AsRefTarget(found);
  if (!fresh || fresh->ClassID() != kLinkConstraintClass) return;
  if (fresh != kept) {
    if (TestFlag(Modified)) {
      // The local links stay in the kept block; the offset below them is the
      // file's, whose own records re-apply its edits.
      ReplaceReferenceAndNotify(kept, fresh->GetReference(0), 0);
      // This follows the offset replacement, so the users of fresh move to a kept constraint that
      // already has the new offset controller.
      TransferAnimReferences(fresh, kept);
    } else {
      SetAnim(fresh);
    }
  }
  // Also reached when the path already leads to the kept constraint; the path numbers are then all
  // that is updated.
  SetPathByNumber(used, FALSE);
}

MSTR& RefAnimLinkCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LINK_CTRL); }

ClassDesc2* GetRefAnimLinkCtrlDesc() {
  static RefAnimLinkCtrlClassDesc desc;
  return &desc;
}
