// KelvaronsHelperInterface: the "KelvaronsHelper" script mixin of every helper,
// handed out by KelvaronsHelper::GetInterface for its Interface_ID. It
// publishes no function yet: a call answers FPS_NO_SUCH_FUNCTION.
#pragma once

#include "script/FPInterface.h"

class KelvaronsHelperInterface : public FPMixinInterface {
public:
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The mixin's descriptor, bound to the helper's class descriptor.
FPInterfaceDesc* GetKelvaronsHelperInterfaceDesc();
// Makes the descriptor for cd on the first call (the class descriptor does,
// when it is made) and answers it on every call.
FPInterfaceDesc* MakeKelvaronsHelperInterfaceDesc(ClassDesc* cd);
