/*
 * Offers the helper's two file paths to the host's asset tracking, in one of two ways chosen by
 * the flags. With FILE_ENUM_ACCESSOR_INTERFACE the callback receives accessors that can read and
 * change the parameters; otherwise each asset is recorded through the path configuration manager.
 * Either way, a path whose asset has no valid id is left out.
 */
#include "helper/KelvaronsHelperAssets.h"

#include "assets/AssetEnumCallback.h"
#include "assets/IPathConfigMgr.h"
#include "helper/KelvaronsHelper.h"
#include "params/IParamBlock2.h"

using namespace MaxSDK::AssetManagement;

namespace {

constexpr ParamID kPathParams[] = {PB_FILE_NAME, PB_PROXY_FILE_NAME};

} // namespace

AssetUser KelvaronsHelperAssetAccessor::GetAsset() const {
  return pblock_ ? pblock_->GetAssetUser(id_, 0) : AssetUser();
}

bool KelvaronsHelperAssetAccessor::SetAsset(const AssetUser& asset) {
  if (!pblock_) return false;
  pblock_->SetValue(id_, 0, asset);
  return true;
}

void KelvaronsHelper::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
  // A helper that several walks reach reports once per enumeration.
  if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
  if (flags & FILE_ENUM_ACCESSOR_INTERFACE) {
    // A callback that lacks the accessor interface is told nothing here, even though the flag
    // asked for accessors.
    auto* assets = dynamic_cast<IEnumAuxAssetsCallback*>(&callback);
    if (!assets) return;
    for (ParamID id : kPathParams) {
      KelvaronsHelperAssetAccessor accessor(pblock, id);
      if (accessor.GetAsset().GetId() != kInvalidId) assets->DeclareAsset(accessor);
    }
    return;
  }
  if (pblock) {
    for (ParamID id : kPathParams) {
      const AssetUser asset = pblock->GetAssetUser(id, 0);
      if (asset.GetId() != kInvalidId) IPathConfigMgr::GetPathConfigMgr()->RecordInputAsset(asset, callback, flags);
    }
  }
  HelperObject::EnumAuxFiles(callback, flags);
}
