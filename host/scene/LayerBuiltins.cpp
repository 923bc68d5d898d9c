// Layer built-ins of the script language: the core interface `LayerManager`
// with newLayerFromName, getLayerFromName and getLayer, which answer a layer's
// published LayerProperties interface (`layer.name`, `layer.addNode node`),
// and the duplicate-layer option of merges
// (GetDuplicateLayerWithoutSameHierarchyOnMerge,
// setDuplicateLayerWithoutSameHierarchyOnMerge on [persist:bool]).
// Installed when the host library loads.
#include "LayerManager.h"

namespace {

class LayerManagerInterface : public FPStaticInterface {
public:
  enum : FunctionID {
    kNewLayerFromName = LAYERMANAGER_NEW_LAYER_FROM_NAME,
    kGetLayerFromName = LAYERMANAGER_GET_LAYER_FROM_NAME,
    kGetDuplicateOnMerge = 2,
    kSetDuplicateOnMerge = 3,
    kGetLayer = LAYERMANAGER_GET_LAYER,
  };

  LayerManagerInterface() : FPStaticInterface(LAYERMANAGER_INTERFACE, L"LayerManager", 0, nullptr, FP_CORE) {
    for (auto [id, name] : {std::pair{kNewLayerFromName, L"newLayerFromName"}, std::pair{kGetLayerFromName, L"getLayerFromName"}}) {
      FPFunctionDef def;
      def.ID = id;
      def.internal_name = name;
      def.result_type = TYPE_INTERFACE;
      def.params = {FPParamDef::Positional(L"name", TYPE_STRING)};
      AppendFunction(std::move(def));
    }
    AppendFunction(FPFunctionDef::Make(kGetDuplicateOnMerge, L"GetDuplicateLayerWithoutSameHierarchyOnMerge", TYPE_BOOL));
    AppendFunction(FPFunctionDef::Make(kSetDuplicateOnMerge, L"setDuplicateLayerWithoutSameHierarchyOnMerge", TYPE_VOID,
                                       {FPParamDef::Positional(L"onOff", TYPE_BOOL),
                                        FPParamDef::Keyword(L"persist", TYPE_BOOL, FPValue(TYPE_BOOL, 0))}));
    AppendFunction(FPFunctionDef::Make(kGetLayer, L"getLayer", TYPE_INTERFACE, {FPParamDef::Positional(L"which", TYPE_INT)}));
  }

protected:
  // A new layer of that name (undefined when the name is empty or taken), or
  // the scene layer of that name (undefined when none); getLayer: the scene
  // layer at that zero-based position (undefined out of range).
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    if (fid == kGetDuplicateOnMerge) {
      result.LoadBool(manager->GetDuplicateLayerWithoutSameHierarchyOnMerge());
      return FPS_OK;
    }
    if (fid == kSetDuplicateOnMerge) {
      manager->SetDuplicateLayerWithoutSameHierarchyOnMerge(p->params.at(0).i, p->params.at(1).i);
      return FPS_OK;
    }
    if (fid == kGetLayer) {
      ILayer* layer = manager->GetLayer(p->params.at(0).i);
      result.LoadInterface(layer ? static_cast<FPInterface*>(layer) : nullptr);
      return FPS_OK;
    }
    if (fid != kNewLayerFromName && fid != kGetLayerFromName) return FPS_NO_SUCH_FUNCTION;
    const MCHAR* name = p->params.at(0).s;
    ILayer* layer = fid == kNewLayerFromName ? manager->CreateLayer(name) : manager->GetLayer(name);
    result.LoadInterface(layer ? static_cast<FPInterface*>(layer) : nullptr);
    return FPS_OK;
  }
};

LayerManagerInterface theLayerManagerInterface;

} // namespace
