// The reference-moving operations of RefAnim: local scene objects that
// referenced an animatable of the old merged content are re-bound to the
// freshly merged one (or to the record's kept animatable).
#include "records/RefAnim.h"

#include "anim/Control.h"
#include "records/TransRefEnumProc.h"
#include "objects/CustAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "params/IParamBlock2.h"
#include "util/StepLabels.h"

#include <algorithm>
#include <vector>

namespace {

constexpr PartID kReplacedTargetPart = 0x800037FF;

// Classes whose copies may stand in for one another only inside the
// parameter block of one owner class.
constexpr Class_ID kGuardedFloatClass(0x72930021, 0x06951211);
constexpr Class_ID kGuardedPoint3Class(0x69F672C0, 0x27927AFA);
constexpr Class_ID kGuardedRotationClass(0x19357028, 0x428C5294);
constexpr Class_ID kGuardedBlockOwnerClass(0x848361CB, 0x913CC083);

// Derived objects of this family keep the references they have.
constexpr SClass_ID kDerivedObjectVariantClass = 0xC;

// Tells target's dependents that target took another's place: first that the
// sub-animatable structure changed, then that everything changed.
void NotifyTwice(ReferenceTarget* target) {
  if (!target) return;
  target->NotifyDependents(FOREVER, kReplacedTargetPart, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  target->NotifyDependents(FOREVER, kReplacedTargetPart, REFMSG_CHANGE);
}

// The live maker behind a handle taken before references started to move.
ReferenceMaker* LiveMaker(AnimHandle handle) {
  Animatable* anim = Animatable::GetAnimByHandle(handle);
  return anim && !anim->TestAFlag(A_IS_DELETED) ? static_cast<ReferenceMaker*>(anim) : nullptr;
}

// The makers other than maker that may hold old, by handle, in the order of
// the host's enumeration of old's dependents (depth first, through their own
// dependents). Only old's own dependents hold it: with at most one of them
// besides maker no order is left to find, and the enumeration, which climbs
// through the whole scene above old, is not walked.
std::vector<AnimHandle> MakersToMove(ReferenceTarget* old, ReferenceMaker* maker) {
  std::vector<AnimHandle> handles;
  DependentIterator it(old);
  int others = 0;
  while (ReferenceMaker* dependent = it.Next())
    if (dependent != maker && ++others == 1) handles.push_back(Animatable::GetHandleByAnim(dependent));
  if (others <= 1) return handles;
  handles.clear();
  TransRefEnumProc collector;
  old->DoEnumDependents(&collector);
  for (ReferenceMaker* dependent : collector.makers)
    if (dependent && dependent != maker) handles.push_back(Animatable::GetHandleByAnim(dependent));
  return handles;
}

} // namespace

BOOL CanReplaceSameClass(Animatable* oldAnim, Animatable* newAnim, Animatable* parent) {
  if (!oldAnim || !newAnim || oldAnim->ClassID() != newAnim->ClassID() || !AsRefTarget(newAnim)) return FALSE;
  if (oldAnim->CanCopyAnim()) return TRUE;
  Class_ID guarded;
  switch (oldAnim->SuperClassID()) {
  case CTRL_FLOAT_CLASS_ID: guarded = kGuardedFloatClass; break;
  case CTRL_POINT3_CLASS_ID: guarded = kGuardedPoint3Class; break;
  case CTRL_ROTATION_CLASS_ID: guarded = kGuardedRotationClass; break;
  default: return TRUE;
  }
  if (oldAnim->ClassID() != guarded) return TRUE;
  if (!parent || parent->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) return FALSE;
  auto* block = dynamic_cast<IParamBlock2*>(parent);
  ReferenceMaker* owner = block ? block->GetOwner() : nullptr;
  return owner && owner->ClassID() == kGuardedBlockOwnerClass;
}

void RefAnim::OverrideLocDep(ReferenceTarget* newAnim) {
  ReferenceTarget* tracked = GetAnim();
  if (!tracked || !TestFlag(LocDep) || !newAnim || newAnim == tracked || newAnim->ClassID() != tracked->ClassID())
    return;
  SetTransferInProgress(TRUE);
  try {
    TransferAnimReferences(tracked, newAnim);
  } catch (...) {
    SetTransferInProgress(FALSE);
    throw;
  }
  SetTransferInProgress(FALSE);
  SetLastOperation(StepOverrideLocDep);
}

void RefAnim::TransferAnimReferences(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) {
  if (!oldAnim || !newAnim) return;
  // The lock keeps old alive while its last real dependents move away.
  oldAnim->SetAFlag(A_LOCK_TARGET);
  try {
    newAnim->TransferReferences(oldAnim, FALSE);
  } catch (...) {
    oldAnim->ClearAFlag(A_LOCK_TARGET);
    throw;
  }
  oldAnim->ClearAFlag(A_LOCK_TARGET);
  oldAnim->MaybeAutoDelete();
  NotifyTwice(newAnim);
}

void RefAnim::ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) {
  ReplaceAnimDeep(oldAnim, newAnim, nullptr);
}

void RefAnim::ReplaceAnimDeep(ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker* maker) {
  if (!oldAnim || !newAnim) return;
  const int subs = std::min(newAnim->NumSubs(), oldAnim->NumSubs());
  for (int i = 0; i < subs; ++i) {
    Animatable* oldSub = oldAnim->SubAnim(i);
    Animatable* newSub = newAnim->SubAnim(i);
    if (CanReplaceSameClass(oldSub, newSub, oldAnim)) ReplaceAnimDeep(AsRefTarget(oldSub), AsRefTarget(newSub), oldAnim);
  }
  if (!maker) {
    TransferAnimReferences(oldAnim, newAnim);
    return;
  }

  oldAnim->SetAFlag(A_LOCK_TARGET);
  bool moved = false;
  try {
    for (AnimHandle handle : MakersToMove(oldAnim, maker)) {
      ReferenceMaker* dependent = LiveMaker(handle);
      if (!dependent) continue;
      for (int r = 0; r < dependent->NumRefs(); ++r) {
        if (dependent->GetReference(r) != oldAnim || !dependent->CanTransferReference(r)) continue;
        dependent->ReplaceReference(r, newAnim, FALSE);
        moved = true;
      }
    }
  } catch (...) {
    oldAnim->ClearAFlag(A_LOCK_TARGET);
    throw;
  }
  oldAnim->ClearAFlag(A_LOCK_TARGET);
  oldAnim->MaybeAutoDelete();
  if (moved) NotifyTwice(newAnim);
}

void RefAnim::ReplaceAnimShallow(ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker*) {
  if (!oldAnim || !newAnim) return;
  const int subs = std::min(newAnim->NumSubs(), oldAnim->NumSubs());
  for (int i = 0; i < subs; ++i) {
    Animatable* oldSub = oldAnim->SubAnim(i);
    Animatable* newSub = newAnim->SubAnim(i);
    if (oldSub && newSub && oldSub->ClassID() == newSub->ClassID() && AsRefTarget(newSub))
      ReplaceAnimDeep(AsRefTarget(oldSub), AsRefTarget(newSub), oldAnim);
  }
  // The iterator skips makers that stopped depending (or went) meanwhile:
  // old itself may be deleted once its last real dependent moves.
  DependentIterator it(oldAnim);
  while (ReferenceMaker* dependent = it.Next()) {
    if (dependent->SuperClassID() == kDerivedObjectVariantClass) continue;
    for (int r = 0; r < dependent->NumRefs(); ++r) {
      if (dependent->GetReference(r) != oldAnim || !dependent->CanTransferReference(r)) continue;
      dependent->ReplaceReference(r, newAnim, TRUE);
    }
  }
  NotifyTwice(newAnim);
}

void RefAnim::ReplaceReferenceAndNotify(ReferenceMaker* maker, ReferenceTarget* target, int index) {
  if (!maker) return;
  maker->ReplaceReference(index, target, TRUE);
  NotifyTwice(target);
}

void RefAnim::CopyCustAttribs(Animatable* from, Animatable* to) {
  ICustAttribContainer* source = from ? from->GetCustAttribContainer() : nullptr;
  ICustAttribContainer* dest = to ? to->GetCustAttribContainer() : nullptr;
  if (!source || !dest) return;
  for (int i = dest->GetNumCustAttribs() - 1; i >= 0; --i) dest->RemoveCustAttrib(i);
  for (int i = 0; i < source->GetNumCustAttribs(); ++i) dest->AppendCustAttrib(source->GetCustAttrib(i));
  ReplaceAnim(AsRefTarget(from), AsRefTarget(to));
}
