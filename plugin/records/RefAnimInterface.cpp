/*
 * Describes the record's path functions to the host and routes script calls to them. MakeDesc
 * builds one descriptor, which is created while the module loads and handed out again by GetDesc.
 * A call then arrives in _dispatch_fn, which unpacks the arguments, calls the matching virtual
 * accessor and loads any answer into the result. The ids and argument types declared in MakeDesc
 * have to agree with the cases and union fields read in _dispatch_fn.
 */
#include "records/RefAnimInterface.h"

#include "records/RefAnim.h"

namespace {

FPInterfaceDesc& MakeDesc() {
  using F = RefAnimInterface;
  static FPInterfaceDesc desc(REFANIM_INTERFACE_ID, L"RefAnim", 0, GetRefAnimDesc(), FP_MIXIN);
  desc.AppendFunction(FPFunctionDef::Make(F::kGetPathSize, L"GetPathSize", TYPE_INT, {}))
      .AppendFunction(FPFunctionDef::Make(F::kSetPathSize, L"SetPathSize", TYPE_VOID, {FPParamDef::Positional(L"Size", TYPE_INT)}))
      .AppendFunction(
          FPFunctionDef::Make(F::kGetPathItem, L"GetPathItem", TYPE_STRING, {FPParamDef::Positional(L"Index", TYPE_INDEX)}))
      .AppendFunction(FPFunctionDef::Make(F::kSetPathItem, L"SetPathItem", TYPE_VOID,
                               {FPParamDef::Positional(L"Index", TYPE_INDEX),
                                FPParamDef::Positional(L"PathItem", TYPE_STRING)}))
      .AppendFunction(FPFunctionDef::Make(F::kGetPathByNumberItem, L"GetPathByNumberItem", TYPE_INT,
                               {FPParamDef::Positional(L"Index", TYPE_INDEX)}))
      .AppendFunction(FPFunctionDef::Make(F::kSetPathByNumberItem, L"SetPathByNumberItem", TYPE_VOID,
                               {FPParamDef::Positional(L"Index", TYPE_INDEX),
                                FPParamDef::Positional(L"PathItem", TYPE_INT)}));
  return desc;
}

} // namespace

FPInterfaceDesc* GetRefAnimInterfaceDesc() {
  // The static reference makes MakeDesc run on the first call only. A second run would append the
  // same functions again to the one static descriptor.
  static FPInterfaceDesc& desc = MakeDesc();
  return &desc;
}

namespace {

// Registered with the host when the module loads, like every descriptor of
// the plug-in.
[[maybe_unused]] FPInterfaceDesc* const registered = GetRefAnimInterfaceDesc();

} // namespace

FPInterfaceDesc* RefAnimInterface::GetDesc() { return GetRefAnimInterfaceDesc(); }

FPStatus RefAnimInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // Arguments are read with at(): a missing one raises the host's
  // argument-range error before anything changes.
  switch (fid) {
  case kGetPathSize:
    result.LoadInt(GetPathSize());
    return FPS_OK;
  case kSetPathSize:
    SetPathSize(p->params.at(0).i);
    return FPS_OK;
  case kGetPathItem:
    result.LoadString(GetPathItem(p->params.at(0).i));
    return FPS_OK;
  case kSetPathItem: {
    // The host turns a script's one-based TYPE_INDEX into a zero-based value, so script index 1
    // arrives as 0 and is passed on unchanged.
    const int index = p->params.at(0).i;
    SetPathItem(index, p->params.at(1).s);
    return FPS_OK;
  }
  case kGetPathByNumberItem:
    result.LoadInt(GetPathByNumberItem(p->params.at(0).i));
    return FPS_OK;
  case kSetPathByNumberItem: {
    const int index = p->params.at(0).i;
    SetPathByNumberItem(index, p->params.at(1).i);
    return FPS_OK;
  }
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}
