/*
 * Separates a user's edits of a reaction controller from the changes its master sets off, by
 * counting messages. Binding finds the master and derives from the reaction set how many
 * controller messages may follow one of the master's. NotifyRefChanged starts the count at a
 * master message and marks the record Modified for a controller message that comes while no count
 * is running. Both transfer methods end in ReplaceAnim, which swaps one controller for another in
 * the objects that use it.
 */
#include "handlers/objects/RefAnimReaction.h"

#include "anim/Control.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "util/OperationState.h"
#include "util/StepLabels.h"

#include <new>

namespace {

class RefAnimReactionClassDesc : public KelvaronsClassDesc {
public:
  RefAnimReactionClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_REACTION, L"RefAnimReaction", REFANIM_SUPER_CLASS_ID,
                           RefAnimReaction::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimReaction()); }
};

// Dependents of this class keep their reference to the replaced controller.
constexpr Class_ID kKeepsItsReference(0x55293BB4, 0x4AD13DAD);
constexpr PartID kReplacedTargetPart = 0x800037FF;
// The controller's message that tells a change apart from REFMSG_CHANGE.
constexpr RefMessage kReactionChange = 0x23000;
// Messages of this part never count.
constexpr PartID kIgnoredPart = 3;

Control* AsController(Animatable* anim) {
  return anim ? static_cast<Control*>(anim->GetInterface(I_CONTROL)) : nullptr;
}

} // namespace

RefTargetHandle RefAnimReaction::GetReference(int i) { return i < 1 ? RefAnim::GetReference(0) : master_; }

void RefAnimReaction::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 1) {
    master_ = rtarg;
    return;
  }
  RefAnim::SetReference(i, rtarg);
  if (i != 0 || !rtarg) return;
  // The controller's reference 1 is taken as its reaction set. Without one, both values become 0
  // and a single follow-up is absorbed.
  Control* set = AsController(rtarg->GetReference(1));
  if (!set) {
    masterTest_ = 0;
    followUpLimit_ = 0;
    return;
  }
  masterTest_ = set->GetReactionSetKind() == kSteppedSetKind ? 1 : 0;
  // Only a stepped set that has steps takes its limit from the first reaction's step count;
  // otherwise the limit is 0.
  followUpLimit_ = masterTest_ && set->HasReactionSteps() ? set->GetFirstReactionStepCount() : 0;
}

BOOL RefAnimReaction::IsRealDependency(ReferenceTarget* target) {
  // Should master and controller be the same object, the base's answer for the controller must
  // win, or its dependency would be denied here.
  if (target && target == master_ && target != GetAnim()) return FALSE;
  return RefAnim::IsRealDependency(target);
}

RefResult RefAnimReaction::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  try {
    if (GetOperationState() != Idle || IsHoldRestoring() || TestFlag(Modified) ||
        (message != REFMSG_CHANGE && message != kReactionChange) || partID == kIgnoredPart)
      return REF_STOP;
    if (!hTarget || hTarget != GetAnim()) {
      // A message from anything but the bound controller counts as the master's and restarts the
      // count, even one in progress.
      followUps_ = 1;
    } else if (followUps_ == 0) {
      SetFlag(Modified, TRUE, TRUE);
    } else if (masterTest_ == 0 || followUps_ >= followUpLimit_ + 2) {
      // Ends the run, with this message still absorbed. When masterTest_ is 0 that happens at the
      // first follow-up. Otherwise, with a limit of 3, four messages raise the count from 1 to 5
      // and the fifth resets it, so a sixth marks the record Modified.
      followUps_ = 0;
    } else {
      ++followUps_;
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimReaction::Clone(RemapDir& remap) {
  auto* copy = new RefAnimReaction;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimReaction::SetAnim(ReferenceTarget* anim) {
  ReferenceTarget* holder = anim ? anim->GetReference(0) : nullptr;
  // The master sits two steps down, at reference 0 of the controller's own reference 0, and either
  // step may be null.
  if (ReferenceTarget* master = holder ? holder->GetReference(0) : nullptr) ReplaceReference(kMasterRef, master);
  RefAnim::SetAnim(anim);
}

void RefAnimReaction::OverrideLocDep(ReferenceTarget* newAnim) {
  ReferenceTarget* bound = GetAnim();
  if (!bound || !TestFlag(LocDep) || !newAnim || newAnim == bound || newAnim->ClassID() != bound->ClassID()) return;
  SetTransferInProgress(TRUE);
  try {
    ReplaceAnim(bound, newAnim);
  } catch (...) {
    // The mark must be cleared on a throw too, or the record would go on as if a transfer were
    // still running.
    SetTransferInProgress(FALSE);
    throw;
  }
  SetTransferInProgress(FALSE);
  SetLastOperation(StepOverrideLocDep);
}

void RefAnimReaction::ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) {
  if (!oldAnim || !newAnim) return;
  if (oldAnim == GetAnim() || newAnim == GetAnim()) {
    // Cut before the users move, so that oldAnim is already free of its master when they leave it.
    if (ReferenceTarget* holder = oldAnim->GetReference(0)) holder->DeleteReference(0);
  }
  DependentIterator users(oldAnim);
  while (ReferenceMaker* user = users.Next()) {
    if (user->ClassID() == kKeepsItsReference) continue;
    // One user may hold oldAnim in several slots, so the scan does not stop at the first match.
    for (int i = 0; i < user->NumRefs(); ++i)
      if (user->GetReference(i) == oldAnim) user->ReplaceReference(i, newAnim, TRUE);
  }
  // Sent after the move, so that the messages reach oldAnim's former users as dependents of
  // newAnim.
  newAnim->NotifyDependents(FOREVER, kReplacedTargetPart, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  newAnim->NotifyDependents(FOREVER, kReplacedTargetPart, REFMSG_CHANGE);
}

void RefAnimReaction::TransferAnimReferences(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) {
  ReplaceAnim(oldAnim, newAnim);
}

MSTR& RefAnimReaction::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_REACTION); }

ClassDesc2* GetRefAnimReactionDesc() {
  static RefAnimReactionClassDesc desc;
  return &desc;
}
