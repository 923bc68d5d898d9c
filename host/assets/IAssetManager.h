// The host's asset manager: one asset per (file name, type), handed out as
// AssetUser values. Scene objects that hold file paths get their assets
// here, and the asset enumeration (AssetEnumCallback.h) reports them.
//
// Assets live for the whole process: an asset's id names the same file and
// type to the end, whoever still holds it.
#pragma once

#include "AssetUser.h"

#include <vector>

namespace MaxSDK::AssetManagement {

class IAssetManager {
public:
  static IAssetManager* GetInstance();

  // The asset of fileName and type, made on first request; the same asset
  // for an equal file name (exact text; "\" and "/" count as one) and type.
  // An empty or null name answers the empty asset. autoAcquire is accepted
  // for the callers' sake: assets are never released.
  AssetUser GetAsset(const MCHAR* fileName, AssetType type, bool autoAcquire = true);
  // The asset of an id, or the empty asset for an unknown id.
  AssetUser GetAsset(AssetId id);

private:
  friend class AssetUser;
  struct Entry {
    MSTR fileName;
    AssetType type;
  };
  const Entry* Find(AssetId id) const;

  std::vector<Entry> entries_; // asset id i + 1 is entries_[i]
};

} // namespace MaxSDK::AssetManagement
