/*
 * Tells a change of a transform controller itself from one that came up from its position,
 * rotation or scale controller, and marks the record Modified only for the first.
 * WatchSubControllers stores the three sub-controllers as references, and both detection paths
 * compare against them, so it has to run whenever the tracked controller or its parts change.
 * While an operation runs only an exchanged sub-controller counts; while idle the order of the
 * messages decides. On a reload Override either fills the local controller from the merged one or
 * moves on to the merged one.
 */
#include "handlers/objects/RefAnimPRS.h"

#include "anim/Control.h"
#include "anim/PRSControl.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimPRSClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPRSClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PRS, L"RefAnimPRS", REFANIM_SUPER_CLASS_ID,
                           RefAnimPRS::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPRS()); }
};

Control* AsController(Animatable* anim) {
  return anim ? static_cast<Control*>(anim->GetInterface(I_CONTROL)) : nullptr;
}

// The transform controller's position, rotation and scale controllers, in
// the record's reference order.
void SubControllersOf(Control* control, ReferenceTarget* (&subs)[3]) {
  subs[0] = control ? control->GetPositionController() : nullptr;
  subs[1] = control ? control->GetRotationController() : nullptr;
  subs[2] = control ? control->GetScaleController() : nullptr;
}

} // namespace

RefTargetHandle RefAnimPRS::GetReference(int i) {
  // The sub-controller slots, most of the reads, by one unsigned comparison.
  const unsigned sub = static_cast<unsigned>(i) - 1;
  // For i = 0 the subtraction wraps to the largest unsigned value, so zero and negative numbers
  // fail this test and go to the base; i = 3 reads subs_[2].
  if (sub < kScaleRef) return subs_[sub];
  return i <= 0 ? RefAnim::GetReference(0) : nullptr;
}

void RefAnimPRS::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(i, rtarg);
  else if (i <= kScaleRef) subs_[i - 1] = rtarg;
}

// The record's references to sub-controllers do not keep them alive. A sub-controller that is also
// the tracked object is left to the base to judge.
BOOL RefAnimPRS::IsRealDependency(ReferenceTarget* target) {
  if (target && target != GetAnim())
    for (ReferenceTarget* sub : subs_)
      if (sub == target) return FALSE;
  return RefAnim::IsRealDependency(target);
}

RefResult RefAnimPRS::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  // Only a change and a new set of sub-controllers tell the record anything.
  // The others, a deletion above all (an unload deletes every controller),
  // end here without asking the state.
  if (message != REFMSG_CHANGE && message != REFMSG_SUBANIM_STRUCTURE_CHANGED) return REF_STOP;
  // Exceptions end here as written errors, so none passes into the host's notification loop.
  try {
    if (GetOperationState() != Idle) DetectWhileOperating(hTarget, message);
    else DetectWhileIdle(hTarget, partID, message);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimPRS::DetectWhileOperating(RefTargetHandle sender, RefMessage message) {
  // A record already Modified has nothing more to learn, so the comparison of the sub-controllers
  // is saved.
  if (TestFlag(Modified) || message != REFMSG_SUBANIM_STRUCTURE_CHANGED || !sender || sender != GetAnim()) return;
  if (SubControllersSwapped()) SetFlag(Modified, TRUE, TRUE);
}

void RefAnimPRS::DetectWhileIdle(RefTargetHandle sender, PartID partID, RefMessage message) {
  if (IsHoldRestoring() || message != REFMSG_CHANGE || partID != 0 || !sender) return;
  if (sender != GetAnim()) {
    for (ReferenceTarget* sub : subs_)
      if (sub == sender) subChangeSeen_ = true;
    return;
  }
  if (TestFlag(Modified)) return;
  // This relies on the sub-controller's message arriving before its parent's. An edited position
  // key sets the flag, and the transform controller's change that follows uses it up and is
  // ignored; another change from the controller with no sub-controller message before it marks the
  // record.
  if (subChangeSeen_) {
    subChangeSeen_ = false;
    return;
  }
  SetFlag(Modified, TRUE, TRUE);
}

bool RefAnimPRS::SubControllersSwapped() {
  ReferenceTarget* current[3];
  // A tracked object that is no controller gives three nulls, which count as a swap only if a
  // sub-controller was stored.
  SubControllersOf(AsController(GetAnim()), current);
  for (int i = 0; i < 3; ++i)
    if (current[i] != subs_[i]) return true;
  return false;
}

ReferenceTarget* RefAnimPRS::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPRS;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimPRS::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  WatchSubControllers();
}

void RefAnimPRS::WatchSubControllers() {
  ReferenceTarget* subs[3];
  SubControllersOf(AsController(GetAnim()), subs);
  for (int i = 0; i < 3; ++i) ReplaceReference(kPositionRef + i, subs[i]);
}

void RefAnimPRS::Override(Animatable* root) {
  ReferenceTarget* local = GetAnim();
  if (!local) return;
  // A controller replaced as a whole is handled by the base, with no merging of the parts below
  // it.
  if (TestFlag(Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used)) return;
  ReferenceTarget* fresh = AsRefTarget(found);
  if (!fresh || fresh->ClassID() != PRS_CONTROL_CLASS_ID) return;
  if (fresh != local) {
    if (TestFlag(Modified)) {
      // The local controller keeps what it is and holds what the file holds
      // below it; each sub-controller's own record re-applies its edits.
      for (int i = 0; i < 3; ++i) local->ReplaceReference(i, fresh->GetReference(i));
      TransferAnimReferences(fresh, local);
      MarkDependentsModified();
      // The local controller now has other sub-controllers. Without storing them, the next
      // structure message during an operation would take the record's own exchange for an edit.
      WatchSubControllers();
    } else {
      // Nothing local to keep: the record follows the merged controller, and SetAnim stores its
      // sub-controllers too.
      SetAnim(fresh);
    }
  }
  // Reached in each of these cases, even when the path led to the controller already tracked, so
  // the stored path matches where it was found.
  SetPathByNumber(used, FALSE);
}

MSTR& RefAnimPRS::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PRS); }

ClassDesc2* GetRefAnimPRSDesc() {
  static RefAnimPRSClassDesc desc;
  return &desc;
}
