/*
 * Describes the mixin to the script host and routes its calls. The descriptor ties each function
 * id to a name and types, and _dispatch_fn turns the id into a virtual call on the record. A
 * change to a declared type must be matched by the value loaded or the parameter field read in the
 * dispatch.
 */
#include "noderef/RefNodeInterface.h"

#include "entry/ClassIds.h"
#include "noderef/RefNode.h"

namespace {

FPInterfaceDesc& MakeDesc() {
  using F = RefNodeInterface;
  // The functions are appended on each call, so this must run just once; the static in
  // GetRefNodeInterfaceDesc ensures that.
  static FPInterfaceDesc desc(REFNODE_INTERFACE_ID, L"RefNode", 0, GetRefNodeDesc(), FP_MIXIN);
  desc.AppendFunction(FPFunctionDef::Make(F::kNumRefAnims, L"NumRefAnims", TYPE_INT, {}))
      .AppendFunction(
          FPFunctionDef::Make(F::kGetRefAnim, L"GetRefAnim", TYPE_REFTARG, {FPParamDef::Positional(L"Index", TYPE_INDEX)}))
      .AppendFunction(FPFunctionDef::Make(F::kGetName, L"GetName", TYPE_STRING, {}))
      .AppendFunction(FPFunctionDef::Make(F::kSetName, L"SetName", TYPE_VOID, {FPParamDef::Positional(L"Name", TYPE_STRING)}));
  return desc;
}

// Registered with the host when the module loads, like every descriptor of
// the plug-in.
[[maybe_unused]] FPInterfaceDesc* const registered = GetRefNodeInterfaceDesc();

} // namespace

FPInterfaceDesc* GetRefNodeInterfaceDesc() {
  static FPInterfaceDesc& desc = MakeDesc();
  return &desc;
}

FPStatus RefNodeInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
  case kNumRefAnims:
    result.LoadInt(NumRefAnims());
    return FPS_OK;
  case kGetRefAnim:
    // at() raises the host's argument-range error for a missing argument.
    result.LoadRefTarg(GetRefAnim(p->params.at(0).i));
    return FPS_OK;
  case kGetName: {
    // The local copy keeps the characters alive while LoadString reads them.
    const MSTR name = GetName();
    result.LoadString(name.data());
    return FPS_OK;
  }
  case kSetName: {
    const MCHAR* name = p->params.at(0).s;
    SetName(MSTR(name ? name : L""));
    return FPS_OK;
  }
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}
