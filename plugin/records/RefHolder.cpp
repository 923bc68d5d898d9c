#include "records/RefHolder.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "script/FPInterface.h"

#include <new>

namespace {

class RefHolderClassDesc : public KelvaronsClassDesc {
public:
  RefHolderClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFHOLDER, L"RefHolder", GEOMOBJECT_CLASS_ID, REFHOLDER_CLASS_ID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefHolder); }
};

} // namespace

RefResult RefHolder::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) { return REF_STOP; }

ClassDesc2* GetRefHolderDesc() {
  static RefHolderClassDesc desc;
  return &desc;
}

namespace {

// The "RefHolder" script mixin of the class. No function is published on it:
// a call answers FPS_NO_SUCH_FUNCTION.
FPInterfaceDesc refHolderInterfaceDesc(REFHOLDER_INTERFACE_ID, L"RefHolder", 0, GetRefHolderDesc(), FP_MIXIN);

} // namespace
