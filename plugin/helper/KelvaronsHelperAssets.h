// KelvaronsHelperAssetAccessor: the handle through which the host's asset
// tracking reads and changes one of a helper's file paths (FileName or
// ProxyFileName). KelvaronsHelper::EnumAuxFiles makes one on the stack for
// each path it offers; it lives only for that enumeration call.
//
// Setting an asset writes the parameter, so the helper's parameter accessor
// reloads the reference as when a user picks a new file.
#pragma once

#include "assets/IAssetAccessor.h"
#include "params/ParamType.h"

class IParamBlock2;

class KelvaronsHelperAssetAccessor : public MaxSDK::AssetManagement::IAssetAccessor {
public:
  // pblock may be null (a helper without a block): the asset is then empty.
  KelvaronsHelperAssetAccessor(IParamBlock2* pblock, ParamID id) : pblock_(pblock), id_(id) {}

  // The parameter's asset at time 0.
  MaxSDK::AssetManagement::AssetUser GetAsset() const override;
  // Sets the parameter to asset at time 0; FALSE without a block to set.
  bool SetAsset(const MaxSDK::AssetManagement::AssetUser& asset) override;
  // Both paths are declared as files the scene links to.
  MaxSDK::AssetManagement::AssetType GetAssetType() const override {
    return MaxSDK::AssetManagement::kExternalLink;
  }

private:
  IParamBlock2* pblock_;
  ParamID id_;
};
