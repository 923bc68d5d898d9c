#include "records/RefBase.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "script/FPInterface.h"

#include <new>

namespace {

class RefBaseClassDesc : public KelvaronsClassDesc {
public:
  RefBaseClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFBASE, L"RefBase", REFRECORD_SUPER_CLASS_ID, REFBASE_CLASS_ID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefBase); }
};

} // namespace

RefResult RefBase::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) { return REF_STOP; }

ClassDesc2* GetRefBaseDesc() {
  static RefBaseClassDesc desc;
  return &desc;
}

namespace {

// The "RefBase" script mixin of the class. No function is published on it:
// a call answers FPS_NO_SUCH_FUNCTION.
FPInterfaceDesc refBaseInterfaceDesc(REFBASE_INTERFACE_ID, L"RefBase", 0, GetRefBaseDesc(), FP_MIXIN);

} // namespace
