/*
 * Detects a changed number of constraint targets by comparing a count taken at binding with one
 * taken at each structure-change message. SetReference stores the count and NotifyRefChanged
 * compares against it, both through TargetCountOf, which picks the interface from the class ID.
 * Binding must therefore come first, or the comparison runs against the initial 0.
 */
#include "handlers/rigs/RefAnimConstraint.h"

#include "anim/IConstraintTargets.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimConstraintClassDesc : public KelvaronsClassDesc {
public:
  RefAnimConstraintClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CONSTRAINT, L"RefAnimConstraint", REFANIM_SUPER_CLASS_ID,
                           RefAnimConstraint::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimConstraint()); }
};

// The constraint interface of each constraint class, by the first word of
// its Class_ID.
Interface_ID TargetsInterfaceOf(const Class_ID& id) {
  // The first word alone does not identify a class, so an ID such as (0x2011, 5) gets the null
  // interface ID, which TargetCountOf turns into 0.
  if (id.PartB() != 0) return Interface_ID(0, 0);
  switch (id.PartA()) {
  case 0x2011: return PATH_CONSTRAINT_INTERFACE;
  case 0x2019: return POSITION_CONSTRAINT_INTERFACE;
  case 0x2020: return ORIENTATION_CONSTRAINT_INTERFACE;
  case 0x2021: return LOOKAT_CONSTRAINT_INTERFACE;
  default: return Interface_ID(0, 0);
  }
}

} // namespace

int RefAnimConstraint::TargetCountOf(ReferenceTarget* anim) {
  if (!anim) return 0;
  const Interface_ID id = TargetsInterfaceOf(anim->ClassID());
  if (id == Interface_ID(0, 0)) return 0;
  auto* targets = static_cast<IConstraintTargets*>(anim->GetInterface(id));
  return targets ? targets->GetNumTargets() : 0;
}

void RefAnimConstraint::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Unbinding with null keeps the last count.
  if (i == 0 && rtarg && !TestFlag(Modified)) targetCount_ = TargetCountOf(rtarg);
}

RefResult RefAnimConstraint::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                              BOOL) {
  try {
    // The count is queried last, after the cheap tests have passed. With 2 captured, a third
    // target gives 3 and sets the flag; a structure change that leaves 2 does not.
    if (!IsHoldRestoring() && GetOperationState() == Idle && !TestFlag(Modified) && hTarget && hTarget == GetAnim() &&
        message == REFMSG_SUBANIM_STRUCTURE_CHANGED && TargetCountOf(hTarget) != targetCount_)
      SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimConstraint::Clone(RemapDir& remap) {
  auto* copy = new RefAnimConstraint;
  BaseClone(this, copy, remap);
  return copy;
}

MSTR& RefAnimConstraint::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CONSTRAINT); }

ClassDesc2* GetRefAnimConstraintDesc() {
  // Built on the first call and shared by later ones; callers must not delete it.
  static RefAnimConstraintClassDesc desc;
  return &desc;
}
