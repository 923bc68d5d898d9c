/*
 * Turns change messages from a bound editable object into the record's Modified mark. Binding
 * works out once whether the object is a NURBS one, and each later message is weighed against that
 * cached answer.
 */
#include "handlers/objects/RefAnimPointObj.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimPointObjClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPointObjClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_POINT_OBJ, L"RefAnimPointObj", REFANIM_SUPER_CLASS_ID,
                           RefAnimPointObj::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPointObj()); }
};

constexpr ULONG kNurbsClassWord = 0x76A11646;
constexpr PartID kTopologyPart = 1;

} // namespace

MSTR& RefAnimPointObj::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_POINT_OBJ); }

void RefAnimPointObj::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // A null target clears the flag, so nothing of the former object carries over to the next.
  if (i == 0) isNurbs_ = rtarg && rtarg->ClassID().PartA() == kNurbsClassWord;
}

RefResult RefAnimPointObj::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  try {
    // Changes that arrive while an operation runs or an undo is restoring are not taken as the
    // user's own, and a record already Modified has nothing more to learn.
    if (GetOperationState() != Idle || IsHoldRestoring() || TestFlag(Modified)) return REF_STOP;
    if (message != REFMSG_CHANGE || !hTarget || hTarget != GetAnim()) return REF_STOP;
    // Part 1 from a NURBS object marks nothing; from another object it does, unless
    // IsIgnorableChange takes it.
    if (!IsIgnorableChange(partID) && !(partID == kTopologyPart && isNurbs_)) SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimPointObj::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPointObj;
  BaseClone(this, copy, remap);
  return copy;
}

ClassDesc2* GetRefAnimPointObjDesc() {
  static RefAnimPointObjClassDesc desc;
  return &desc;
}
