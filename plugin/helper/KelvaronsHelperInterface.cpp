/*
 * Publishes the helper's operations to scripts and routes script calls back to them. Describe
 * lists each function's name, result type and parameters under a FunctionID, and _dispatch_fn
 * switches on that same id to call the virtual method the helper implements. The two must agree:
 * an argument's type and position in Describe decide which FPValue field and index the dispatch
 * reads. One static descriptor serves all helpers and is filled once, when it is first asked for.
 */
#include "helper/KelvaronsHelperInterface.h"

#include "core/WStr.h"
#include "entry/ClassIds.h"
#include "helper/KelvaronsHelper.h"

#include <utility>

namespace {

using F = KelvaronsHelperInterface;

// A function added here also needs a case in _dispatch_fn, or scripts will see it and get
// FPS_NO_SUCH_FUNCTION. The order of the entries is free, since calls are matched by id.
void Describe(FPInterfaceDesc& desc) {
  const std::pair<FunctionID, const MCHAR*> plain[] = {
      {F::kReload, L"Reload"},   {F::kUnload, L"Unload"}, {F::kMerge, L"Merge"},
      {F::kDismiss, L"Dismiss"}, {F::kReset, L"Reset"},   {F::kOverwrite, L"Overwrite"}};
  for (const auto& [fid, name] : plain) desc.AppendFunction(FPFunctionDef::Make(fid, name, TYPE_INT));
  desc.AppendFunction(
      FPFunctionDef::Make(F::kSaveAs, L"SaveAs", TYPE_INT, {FPParamDef::Positional(L"fileName", TYPE_STRING)}));
  desc.AppendFunction(FPFunctionDef::Make(F::kPrintData, L"PrintData", TYPE_VOID,
                                          {FPParamDef::Keyword(L"mode", TYPE_INDEX, FPValue(TYPE_INDEX, 0))}));
  // The index is a TYPE_INT, so it arrives as the script wrote it, unlike the TYPE_INDEX arguments
  // of GetRefNode and GetRefMaterial, where a script's 1 arrives as 0.
  desc.AppendFunction(FPFunctionDef::Make(F::kAction, L"Action", TYPE_INT,
                                          {FPParamDef::Positional(L"index", TYPE_INT),
                                           FPParamDef::Keyword(L"ref", TYPE_REFTARG, FPValue(TYPE_REFTARG))}));
  desc.AppendFunction(FPFunctionDef::Make(F::kNumRefNodes, L"NumRefNodes", TYPE_INT));
  desc.AppendFunction(FPFunctionDef::Make(F::kGetRefNode, L"GetRefNode", TYPE_REFTARG,
                                          {FPParamDef::Positional(L"index", TYPE_INDEX)}));
  desc.AppendFunction(FPFunctionDef::Make(F::kNumRefMaterials, L"NumRefMaterials", TYPE_INT));
  desc.AppendFunction(FPFunctionDef::Make(F::kGetRefMaterial, L"GetRefMaterial", TYPE_REFTARG,
                                          {FPParamDef::Positional(L"index", TYPE_INDEX)}));
  desc.AppendFunction(FPFunctionDef::Make(F::kGetNodes, L"GetNodes", TYPE_INODE_TAB));
  desc.AppendFunction(FPFunctionDef::Make(F::kShowDupNames, L"ShowDupNames", TYPE_VOID));
}

} // namespace

FPInterfaceDesc* MakeKelvaronsHelperInterfaceDesc(ClassDesc* cd) {
  static FPInterfaceDesc desc(KELVARONS_HELPER_INTERFACE_ID, L"KelvaronsHelper", 0, cd, FP_MIXIN);
  // The static initializer runs Describe a single time, after desc exists; running it on every
  // call would append all functions again.
  [[maybe_unused]] static const bool described = (Describe(desc), true);
  return &desc;
}

// The argument is evaluated first. If that makes the class descriptor, which itself calls
// MakeKelvaronsHelperInterfaceDesc, the inner call has finished before the outer one starts, and
// the outer call just answers the descriptor already built.
FPInterfaceDesc* GetKelvaronsHelperInterfaceDesc() { return MakeKelvaronsHelperInterfaceDesc(GetKelvaronsHelperDesc()); }

FPInterfaceDesc* KelvaronsHelperInterface::GetDesc() { return GetKelvaronsHelperInterfaceDesc(); }

// Reads p only through arg, so functions without parameters never touch it. Keyword arguments are
// read by their declared position, after the positional ones: Action takes its index from 0 and
// its ref from 1.
FPStatus KelvaronsHelperInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // at() raises the host's argument-range error for a missing argument.
  auto arg = [p](int i) -> const FPValue& { return p->params.at(i); };
  switch (fid) {
  case kReload: result.LoadInt(Reload()); return FPS_OK;
  case kUnload: result.LoadInt(Unload()); return FPS_OK;
  case kMerge: result.LoadInt(Merge()); return FPS_OK;
  case kDismiss: result.LoadInt(Dismiss()); return FPS_OK;
  case kReset: result.LoadInt(Reset()); return FPS_OK;
  case kOverwrite: result.LoadInt(Overwrite()); return FPS_OK;
  case kSaveAs: {
    // A null string becomes an empty name, so SaveAs always receives a valid pointer, which lasts
    // until this case returns.
    const WStr fileName(arg(0).s ? arg(0).s : L"");
    result.LoadInt(SaveAs(fileName.data()));
    return FPS_OK;
  }
  case kPrintData: PrintData(arg(0).i); return FPS_OK;
  case kAction: result.LoadInt(Action(arg(0).i, arg(1).r)); return FPS_OK;
  case kNumRefNodes: result.LoadInt(NumRefNodes()); return FPS_OK;
  case kGetRefNode: result.LoadRefTarg(GetRefNode(arg(0).i)); return FPS_OK;
  case kNumRefMaterials: result.LoadInt(NumRefMaterials()); return FPS_OK;
  case kGetRefMaterial: result.LoadRefTarg(GetRefMaterial(arg(0).i)); return FPS_OK;
  case kGetNodes: {
    const INodeTab nodes = GetNodes();
    result.LoadNodeTab(&nodes);
    return FPS_OK;
  }
  case kShowDupNames: ShowDupNames(); return FPS_OK;
  default: return FPS_NO_SUCH_FUNCTION;
  }
}
