// The modify panel as scripts drive it: `modPanel.setCurrentObject obj`
// shows a modifier (or the base object) of the one selected node in the
// panel, switching the panel to modify, and answers false when the selected
// node's stacks do not hold it; `modPanel.getCurrentObject()` answers what
// the panel shows (undefined when nothing). Installed when the host library
// loads.
#include "Interface.h"
#include "objects/BaseObject.h"
#include "script/FPInterface.h"

namespace {

class ModifyPanelInterface : public FPStaticInterface {
public:
  enum : FunctionID { kSetCurrentObject = 0, kGetCurrentObject = 1 };

  ModifyPanelInterface() : FPStaticInterface(Interface_ID(0x4B560A20, 0x1), L"modPanel", 0, nullptr, FP_CORE) {
    FPFunctionDef set;
    set.ID = kSetCurrentObject;
    set.internal_name = L"setCurrentObject";
    set.result_type = TYPE_BOOL;
    set.params = {FPParamDef::Positional(L"obj", TYPE_REFTARG)};
    AppendFunction(std::move(set));
    FPFunctionDef get;
    get.ID = kGetCurrentObject;
    get.internal_name = L"getCurrentObject";
    get.result_type = TYPE_REFTARG;
    AppendFunction(std::move(get));
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    Interface* ip = GetCOREInterface();
    switch (fid) {
    case kSetCurrentObject:
      result.LoadBool(ip->SetCurEditObject(dynamic_cast<BaseObject*>(p->params.at(0).r)));
      return FPS_OK;
    case kGetCurrentObject: result.LoadRefTarg(ip->GetCurEditObject()); return FPS_OK;
    default: return FPS_NO_SUCH_FUNCTION;
    }
  }
};

ModifyPanelInterface theModifyPanel;

} // namespace
