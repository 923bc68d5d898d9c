/*
 * Filters input assets on their way to the callback, keeping no state and looking at the disk only
 * when FILE_ENUM_MISSING_ONLY is set.
 */
#include "IPathConfigMgr.h"

IPathConfigMgr* IPathConfigMgr::GetPathConfigMgr() {
  static IPathConfigMgr manager;
  return &manager;
}

void IPathConfigMgr::RecordInputAsset(const MaxSDK::AssetManagement::AssetUser& asset, AssetEnumCallback& callback,
                                      DWORD flags) {
  if (asset.GetId() == MaxSDK::AssetManagement::kInvalidId) return;
  MSTR path;
  if ((flags & FILE_ENUM_MISSING_ONLY) && asset.GetFullFilePath(path)) return;
  callback.RecordAsset(asset);
}
