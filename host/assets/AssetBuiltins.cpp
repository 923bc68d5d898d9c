// The script query of the scene's assets: getSceneAssets [missing:true]
// answers the file names the asset enumeration of the scene reports, each
// asset once, in the order reported (missing: only files that do not exist).
#include "AssetEnumCallback.h"
#include "scene/Interface.h"
#include "script/ScriptGlobals.h"

#include <algorithm>
#include <vector>

namespace {

class AssetCollector : public AssetEnumCallback {
public:
  void RecordAsset(const MaxSDK::AssetManagement::AssetUser& asset) override {
    if (std::find(assets.begin(), assets.end(), asset) == assets.end()) assets.push_back(asset);
  }
  std::vector<MaxSDK::AssetManagement::AssetUser> assets;
};

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"getSceneAssets", [](ScriptArgs& args) {
    args.CheckCount(L"getSceneAssets", 0);
    const ScriptValue* missing = args.Keyword(L"missing");
    AssetCollector collector;
    GetCOREInterface()->EnumAuxFiles(collector, missing && missing->AsBool() ? FILE_ENUM_MISSING_ONLY : FILE_ENUM_ALL);
    ScriptValue::ArrayData names;
    for (const auto& asset : collector.assets) names.emplace_back(asset.GetFileName().str());
    return ScriptValue::Array(std::move(names));
  });
  return true;
}();

} // namespace
