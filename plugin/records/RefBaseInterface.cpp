#include "records/RefBaseInterface.h"

#include "entry/ClassIds.h"
#include "records/RefBase.h"

namespace {

FPInterfaceDesc& MakeDesc() {
  using F = RefBaseInterface;
  static FPInterfaceDesc desc(REFBASE_INTERFACE_ID, L"RefBase", 0, GetRefBaseDesc(), FP_MIXIN);
  desc.AppendFunction(FPFunctionDef::Make(F::kNumRefAnims, L"NumRefAnims", TYPE_INT, {}))
      .AppendFunction(
          FPFunctionDef::Make(F::kGetRefAnim, L"GetRefAnim", TYPE_REFTARG, {FPParamDef::Positional(L"index", TYPE_INT)}));
  return desc;
}

// Registered with the host when the module loads, like every descriptor of
// the plug-in.
[[maybe_unused]] FPInterfaceDesc* const registered = GetRefBaseInterfaceDesc();

} // namespace

FPInterfaceDesc* GetRefBaseInterfaceDesc() {
  static FPInterfaceDesc& desc = MakeDesc();
  return &desc;
}

FPInterfaceDesc* RefBaseInterface::GetDesc() { return GetRefBaseInterfaceDesc(); }

FPStatus RefBaseInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
  case kNumRefAnims:
    result.LoadInt(NumRefAnims());
    return FPS_OK;
  case kGetRefAnim:
    // at() raises the host's argument-range error for a missing argument.
    result.LoadRefTarg(GetRefAnim(p->params.at(0).i));
    return FPS_OK;
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}
