/*
 * Publishes the plugin's scripting interface to the host and routes each scripted call to the
 * method or setting behind it. One static object is built as the module loads, and its constructor
 * has Describe list every property and function with its id, name and parameter types. A later
 * call arrives in _dispatch_fn with an id and an argument array, is unpacked by position, and
 * leaves its answer in result. The two halves meet only through the ids and the parameter order,
 * so a change to a signature in Describe needs the matching change in _dispatch_fn.
 */
#include "helper/CoreInterface.h"

#include "entry/ClassIds.h"
#include "util/SessionFlags.h"
#include "util/Settings.h"

namespace {

using F = KelvaronsInterface;

// A positional parameter carries no default, so the script has to supply it.
FPParamDef Arg(const MCHAR* name, ParamType2 type) { return FPParamDef::Positional(name, type); }

// A keyword parameter may be left out of a script call and then takes value. It still has a fixed
// place in the argument array, set by its position in the list and not by its name.
FPParamDef Key(const MCHAR* name, ParamType2 type, FPValue value) { return FPParamDef::Keyword(name, type, std::move(value)); }

// A compile-time constant, so it is ready when Describe runs during static initialisation.
constexpr const MCHAR* kIndexesName = L"array of indices";

void Describe(KelvaronsInterface& desc) {
  // A property has two ids, one to read it and one to assign it, and each has its own case label
  // in _dispatch_fn. The assigned value arrives there as argument 0.
  desc.AppendProperty({F::kGetShowDuplicatedNamesWarning, F::kSetShowDuplicatedNamesWarning,
                       L"ShowDuplicatedNamesWarning", TYPE_BOOL});
  desc.AppendProperty({F::kGetSaveKelvaronsAsMerged, F::kSetSaveKelvaronsAsMerged, L"SaveKelvaronsAsMerged", TYPE_BOOL});

  // Only the file name is required. A script call giving nothing else reaches AddKelvaron with
  // load and active TRUE (arguments 2 and 3) and both proxy switches FALSE (arguments 4 and 5).
  desc.AppendFunction(FPFunctionDef::Make(F::kAddKelvaron, L"AddKelvaron", TYPE_INODE,
                                          {Arg(L"fileName", TYPE_STRING),
                                           Key(L"proxyFileName", TYPE_STRING, FPValue(TYPE_STRING, L"")),
                                           Key(L"load", TYPE_BOOL, FPValue(TYPE_BOOL, TRUE)),
                                           Key(L"active", TYPE_BOOL, FPValue(TYPE_BOOL, TRUE)),
                                           Key(L"proxyViewport", TYPE_BOOL, FPValue(TYPE_BOOL, FALSE)),
                                           Key(L"proxyRender", TYPE_BOOL, FPValue(TYPE_BOOL, FALSE))}));
  desc.AppendFunction(FPFunctionDef::Make(F::kAddKelvaronDialog, L"AddKelvaronDialog", TYPE_VOID));
  desc.AppendFunction(FPFunctionDef::Make(F::kNumKelvarons, L"NumKelvarons", TYPE_INT));
  // TYPE_INDEX is converted between the script's counting from 1 and C++ counting from 0, so a
  // script's 1 arrives as 0. TYPE_INDEX_TAB below does the same for each element.
  desc.AppendFunction(FPFunctionDef::Make(F::kGetKelvaron, L"GetKelvaron", TYPE_INODE, {Arg(L"index", TYPE_INDEX)}));
  desc.AppendFunction(FPFunctionDef::Make(F::kGetAllKelvarons, L"GetAllKelvarons", TYPE_INODE_TAB));
  desc.AppendFunction(FPFunctionDef::Make(F::kRemoveAllKelvarons, L"RemoveAllKelvarons", TYPE_VOID));
  // These five share one signature, a single array of indices and no result, so one loop registers
  // them all.
  const std::pair<FunctionID, const MCHAR*> byIndexes[] = {
      {F::kReloadKelvarons, L"ReloadKelvarons"}, {F::kRemoveKelvarons, L"RemoveKelvarons"},
      {F::kResetKelvarons, L"ResetKelvarons"},   {F::kDuplicateKelvarons, L"DuplicateKelvarons"},
      {F::kMergeKelvarons, L"MergeKelvarons"}};
  for (const auto& [fid, name] : byIndexes)
    desc.AppendFunction(FPFunctionDef::Make(fid, name, TYPE_VOID, {Arg(kIndexesName, TYPE_INDEX_TAB)}));
  desc.AppendFunction(FPFunctionDef::Make(F::kOpenManager, L"OpenManager", TYPE_VOID));
  desc.AppendFunction(FPFunctionDef::Make(F::kCloseManager, L"CloseManager", TYPE_VOID));
  desc.AppendFunction(FPFunctionDef::Make(F::kIsManagerOpen, L"IsManagerOpen", TYPE_BOOL));
  desc.AppendFunction(FPFunctionDef::Make(F::kAbout, L"About", TYPE_VOID));
  desc.AppendFunction(FPFunctionDef::Make(F::kPrintTimes, L"PrintTimes", TYPE_VOID, {Arg(L"state", TYPE_BOOL)}));
  // The index here is TYPE_INT, which is passed through unshifted, unlike the TYPE_INDEX
  // parameters above.
  desc.AppendFunction(FPFunctionDef::Make(F::kAction, L"Action", TYPE_VOID,
                                          {Arg(L"index", TYPE_INT), Key(L"ref", TYPE_REFTARG, FPValue(TYPE_REFTARG)),
                                           Key(L"interface", TYPE_INTERFACE, FPValue(TYPE_INTERFACE)),
                                           Key(L"index2", TYPE_INT, FPValue(TYPE_INT, 0)),
                                           Key(L"index3", TYPE_INT, FPValue(TYPE_INT, 0)),
                                           Key(L"value", TYPE_FLOAT, FPValue(TYPE_FLOAT, 0.0f))}));
  desc.AppendFunction(FPFunctionDef::Make(F::kMergeForNetworkRender, L"MergeForNetworkRender", TYPE_BOOL));
  desc.AppendFunction(
      FPFunctionDef::Make(F::kSetMergeForNetworkRender, L"SetMergeForNetworkRender", TYPE_VOID, {Arg(L"state", TYPE_BOOL)}));
  desc.AppendFunction(FPFunctionDef::Make(F::kSaveRefsAsMerged, L"SaveRefsAsMerged", TYPE_BOOL));
  desc.AppendFunction(
      FPFunctionDef::Make(F::kSetSaveRefsAsMerged, L"SetSaveRefsAsMerged", TYPE_VOID, {Arg(L"state", TYPE_BOOL)}));
  // Every parameter is a keyword, so a script may call this with none; selection is then 1 and the
  // other four are typed values with no data loaded.
  desc.AppendFunction(FPFunctionDef::Make(F::kAdvancedReset, L"AdvancedReset", TYPE_VOID,
                                          {Key(L"selection", TYPE_INT, FPValue(TYPE_INT, 1)),
                                           Key(L"category", TYPE_BITARRAY, FPValue(TYPE_BITARRAY)),
                                           Key(L"parameters", TYPE_BITARRAY, FPValue(TYPE_BITARRAY)),
                                           Key(L"references", TYPE_INDEX_TAB, FPValue(TYPE_INDEX_TAB)),
                                           Key(L"nodes", TYPE_INODE_TAB, FPValue(TYPE_INODE_TAB))}));
}

// Registered with the host when the module loads.
KelvaronsInterface theKelvaronsInterface;

// A null string pointer becomes an empty string, because WStr is to be built from a real one.
WStr Text(const FPValue& v) { return WStr(v.s ? v.s : L""); }

} // namespace

// The entries are added in the body, once the base interface they are appended to has been
// constructed.
KelvaronsInterface::KelvaronsInterface() : FPStaticInterface(KELVARONS_INTERFACE_ID, L"Kelvarons", 0, nullptr, FP_CORE) {
  Describe(*this);
}

// Hands out the module's single static instance; the caller must not delete it.
KelvaronsInterface* GetKelvaronsInterface() { return &theKelvaronsInterface; }

// p is read only through arg, so functions without parameters never touch it, while those with
// parameters need it non-null. An id handled here answers FPS_OK once its call returns; void
// functions leave result as it was.
FPStatus KelvaronsInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // at() raises the host's argument-range error for a missing argument.
  auto arg = [p](int i) -> const FPValue& { return p->params.at(i); };
  switch (fid) {
  case kAddKelvaron:
    // The four switches are read through the integer member i, as TYPE_BOOL values are throughout
    // this switch.
    result.LoadNode(AddKelvaron(Text(arg(0)), Text(arg(1)), arg(2).i, arg(3).i, arg(4).i, arg(5).i));
    return FPS_OK;
  case kAddKelvaronDialog: AddKelvaronDialog(); return FPS_OK;
  case kNumKelvarons: result.LoadInt(NumKelvarons()); return FPS_OK;
  case kGetKelvaron: result.LoadNode(GetKelvaron(arg(0).i)); return FPS_OK;
  case kGetAllKelvarons: {
    const INodeTab nodes = GetAllKelvarons();
    result.LoadNodeTab(&nodes);
    return FPS_OK;
  }
  case kRemoveAllKelvarons: RemoveAllKelvarons(); return FPS_OK;
  case kReloadKelvarons: ReloadKelvarons(arg(0).i_tab); return FPS_OK;
  case kRemoveKelvarons: RemoveKelvarons(arg(0).i_tab); return FPS_OK;
  case kResetKelvarons: ResetKelvarons(arg(0).i_tab); return FPS_OK;
  case kDuplicateKelvarons: DuplicateKelvarons(arg(0).i_tab); return FPS_OK;
  case kMergeKelvarons: MergeKelvarons(arg(0).i_tab); return FPS_OK;
  case kOpenManager: OpenManager(); return FPS_OK;
  case kCloseManager: CloseManager(); return FPS_OK;
  case kIsManagerOpen: result.LoadBool(IsManagerOpen()); return FPS_OK;
  case kAbout: About(); return FPS_OK;
  case kPrintTimes: SetPrintTimes(arg(0).i); return FPS_OK;
  case kAction: Action(arg(0).i, arg(1).r, arg(2).fpi, arg(3).i, arg(4).i, arg(5).f); return FPS_OK;
  // The setting is read as a number and only a positive one counts as on: 1 gives TRUE, 0 or a
  // negative value gives FALSE.
  case kMergeForNetworkRender: result.LoadBool(ReadMergeForNetworkRender() > 0 ? TRUE : FALSE); return FPS_OK;
  case kSetMergeForNetworkRender: WriteMergeForNetworkRender(arg(0).i); return FPS_OK;
  // The SaveRefsAsMerged function and the SaveKelvaronsAsMerged property are two script names for
  // one flag, so their ids share a case, here for reading and below for setting.
  case kSaveRefsAsMerged:
  case kGetSaveKelvaronsAsMerged: result.LoadBool(IsSaveRefsAsMerged()); return FPS_OK;
  case kSetSaveRefsAsMerged:
  case kSetSaveKelvaronsAsMerged: SetSaveRefsAsMergedFlag(arg(0).i); return FPS_OK;
  case kGetShowDuplicatedNamesWarning: result.LoadBool(ShowDuplicatedNamesWarning()); return FPS_OK;
  case kSetShowDuplicatedNamesWarning: SetShowDuplicatedNamesWarning(arg(0).i); return FPS_OK;
  case kAdvancedReset:
    AdvancedReset(arg(0).i, arg(1).bits, arg(2).bits, arg(3).i_tab, arg(4).n_tab);
    return FPS_OK;
  // An id registered in Describe but given no case above ends here, and the call fails with result
  // untouched.
  default: return FPS_NO_SUCH_FUNCTION;
  }
}
