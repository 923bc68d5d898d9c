#include "helper/KelvaronsHelperInterface.h"

#include "entry/ClassIds.h"
#include "helper/KelvaronsHelper.h"

FPInterfaceDesc* MakeKelvaronsHelperInterfaceDesc(ClassDesc* cd) {
  static FPInterfaceDesc desc(KELVARONS_HELPER_INTERFACE_ID, L"KelvaronsHelper", 0, cd, FP_MIXIN);
  return &desc;
}

FPInterfaceDesc* GetKelvaronsHelperInterfaceDesc() { return MakeKelvaronsHelperInterfaceDesc(GetKelvaronsHelperDesc()); }

FPInterfaceDesc* KelvaronsHelperInterface::GetDesc() { return GetKelvaronsHelperInterfaceDesc(); }

FPStatus KelvaronsHelperInterface::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) {
  return FPS_NO_SUCH_FUNCTION;
}
