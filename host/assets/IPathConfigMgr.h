// The host's path configuration, as far as the asset enumeration uses it:
// recording an input asset (a file the scene reads) to an enumeration's
// callback under the enumeration's flags.
#pragma once

#include "AssetEnumCallback.h"

class IPathConfigMgr {
public:
  static IPathConfigMgr* GetPathConfigMgr();

  // Hands asset to callback.RecordAsset unless it is empty, or
  // FILE_ENUM_MISSING_ONLY is in flags and its file exists.
  void RecordInputAsset(const MaxSDK::AssetManagement::AssetUser& asset, AssetEnumCallback& callback, DWORD flags);
};
