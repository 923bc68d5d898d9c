/*
 * Compares an Euler controller's current axis order with the one stored when it was bound.
 * SetReference takes the stored value and NotifyRefChanged reads the order afresh from GetAnim,
 * both through AxisOrderOf so that the two values are masked alike. Once Modified is set, further
 * messages are no longer compared.
 */
#include "handlers/rigs/RefAnimEuler.h"

#include "anim/IEulerControl.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimEulerClassDesc : public KelvaronsClassDesc {
public:
  RefAnimEulerClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_EULER, L"RefAnimEuler", REFANIM_SUPER_CLASS_ID,
                           RefAnimEuler::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimEuler()); }
};

} // namespace

BYTE RefAnimEuler::AxisOrderOf(ReferenceTarget* anim) {
  auto* euler = anim ? static_cast<IEulerControl*>(anim->GetInterface(EULER_CONTROL_INTERFACE)) : nullptr;
  // Only the low byte counts: 0x0104 and 0x0004 both give 4, so a change in higher bits is no
  // order change.
  return euler ? static_cast<BYTE>(euler->GetOrder() & 0xFF) : 0;
}

void RefAnimEuler::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // A null binding leaves the stored order as it was.
  if (i == 0 && rtarg) axisOrder_ = AxisOrderOf(rtarg);
}

RefResult RefAnimEuler::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  try {
    // The sender does not matter: the record references its controller only.
    if (GetOperationState() == Idle && !IsHoldRestoring() && !TestFlag(Modified) &&
        message == REFMSG_SUBANIM_STRUCTURE_CHANGED && AxisOrderOf(GetAnim()) != axisOrder_)
      SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    // Exceptions are reported here and end here, so the sender still gets REF_STOP.
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimEuler::Clone(RemapDir& remap) {
  auto* copy = new RefAnimEuler;
  BaseClone(this, copy, remap);
  return copy;
}

MSTR& RefAnimEuler::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_EULER); }

ClassDesc2* GetRefAnimEulerDesc() {
  static RefAnimEulerClassDesc desc;
  return &desc;
}
