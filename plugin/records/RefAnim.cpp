#include "records/RefAnim.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "script/FPInterface.h"

#include <new>

namespace {

class RefAnimClassDesc : public KelvaronsClassDesc {
public:
  RefAnimClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM, L"RefAnim", REFANIM_SUPER_CLASS_ID, RefAnim::kClassID) {}
  void* Create(BOOL) override { return new (std::nothrow) RefAnim; }
};

} // namespace

RefResult RefAnim::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) { return REF_STOP; }

int RefAnim::KindCode() { return static_cast<int>(ClassID().PartA()); }

MSTR& RefAnim::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM); }

MSTR& RefAnim::LoadTypeName(MSTR& text, int id) {
  text = MSTR(GetString(id));
  return text;
}

ClassDesc2* GetRefAnimDesc() {
  static RefAnimClassDesc desc;
  return &desc;
}

namespace {

// The "RefAnim" script mixin of the records. No function is published on it:
// a call answers FPS_NO_SUCH_FUNCTION.
FPInterfaceDesc refAnimInterfaceDesc(REFANIM_INTERFACE_ID, L"RefAnim", 0, GetRefAnimDesc(), FP_MIXIN);

} // namespace
