// The script query of the scene's external-reference entries: the core
// interface `xrefs` with getXRefFileCount() (every entry of the scene root,
// hidden ones too, so that a script sees what a plug-in left behind),
// getXRefFileName index (the entry's file name) and isXRefHidden index
// (whether the entry is hidden from the external-reference list); indexes
// are one-based in scripts, and a bad one is an error. Installed when the
// host library loads.
#include "INode.h"
#include "Interface.h"
#include "assets/AssetUser.h"
#include "script/FPInterface.h"

namespace {

class XRefsInterface : public FPStaticInterface {
public:
  enum : FunctionID { kGetXRefFileCount = 0, kGetXRefFileName = 1, kIsXRefHidden = 2 };

  XRefsInterface() : FPStaticInterface(Interface_ID(0x4B560A04, 0x1), L"xrefs", 0, nullptr, FP_CORE) {
    AppendFunction(FPFunctionDef::Make(kGetXRefFileCount, L"getXRefFileCount", TYPE_INT));
    AppendFunction(FPFunctionDef::Make(kGetXRefFileName, L"getXRefFileName", TYPE_STRING,
                                       {FPParamDef::Positional(L"index", TYPE_INDEX)}));
    AppendFunction(FPFunctionDef::Make(kIsXRefHidden, L"isXRefHidden", TYPE_BOOL,
                                       {FPParamDef::Positional(L"index", TYPE_INDEX)}));
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    INode* root = GetCOREInterface()->GetRootNode();
    if (fid == kGetXRefFileCount) {
      result.LoadInt(root->GetXRefFileCount());
      return FPS_OK;
    }
    if (fid != kGetXRefFileName && fid != kIsXRefHidden) return FPS_NO_SUCH_FUNCTION;
    const int index = p->params.at(0).i;
    if (index < 0 || index >= root->GetXRefFileCount()) return FPS_FAIL;
    if (fid == kGetXRefFileName) result.LoadString(root->GetXRefFile(index).GetFileName().data());
    else result.LoadBool((root->GetXRefFlags(index) & XREF_HIDDEN) != 0);
    return FPS_OK;
  }
};

XRefsInterface theXRefsInterface;

} // namespace
