// File-name parameters of parameter blocks as assets (declared with the
// blocks in params/IParamBlock2.h and params/ParamDef.h).
#include "IAssetManager.h"
#include "params/IParamBlock2.h"
#include "params/ParamDef.h"

using namespace MaxSDK::AssetManagement;

ParamDef& ParamDef::AssetTypeID(int type) {
  assetTypeID = type;
  return *this;
}

AssetUser IParamBlock2::GetAssetUser(ParamID id, TimeValue t, int tabIndex) {
  // Without the table bit, a table of file names passes the same test as a single one.
  const ParamType2 type = GetParameterType(id) & ~TYPE_TAB;
  if (type != TYPE_FILENAME && type != TYPE_STRING) return AssetUser();
  const MCHAR* name = GetStr(id, t, tabIndex);
  return IAssetManager::GetInstance()->GetAsset(name, static_cast<AssetType>(GetParamDef(id).assetTypeID));
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const AssetUser& v, int tabIndex) {
  // Only the name is stored. GetAssetUser later takes the type from the parameter's definition, so
  // an asset of another type reads back with a different id.
  return SetValue(id, t, v.GetFileName().data(), tabIndex);
}
