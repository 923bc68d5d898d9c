#include "helper/KelvaronsHelper.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "script/FPInterface.h"

#include <new>

namespace {

class KelvaronsHelperClassDesc : public KelvaronsClassDesc {
public:
  KelvaronsHelperClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_KELVARONS_HELPER, L"KelvaronsHelper", HELPER_CLASS_ID, KELVARONS_HELPER_CLASS_ID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) KelvaronsHelper); }
};

} // namespace

RefResult KelvaronsHelper::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) { return REF_STOP; }

ClassDesc2* GetKelvaronsHelperDesc() {
  static KelvaronsHelperClassDesc desc;
  return &desc;
}

namespace {

// The "KelvaronsHelper" script mixin of the class. No function is published on it:
// a call answers FPS_NO_SUCH_FUNCTION.
FPInterfaceDesc kelvaronsHelperInterfaceDesc(KELVARONS_HELPER_INTERFACE_ID, L"KelvaronsHelper", 0, GetKelvaronsHelperDesc(), FP_MIXIN);

} // namespace
