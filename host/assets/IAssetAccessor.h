// An object's handle on one of its file paths for the asset enumeration:
// reads the asset, sets a new one, and says what kind of file it is. Made by
// the object for the length of one enumeration call.
#pragma once

#include "AssetUser.h"

namespace MaxSDK::AssetManagement {

class IAssetAccessor {
public:
  virtual ~IAssetAccessor() = default;

  virtual AssetUser GetAsset() const = 0;
  // Makes asset the object's; FALSE when it refused.
  virtual bool SetAsset(const AssetUser& asset) = 0;
  virtual AssetType GetAssetType() const = 0;

  // The host's defaults: the file is read by the scene (an input), its path
  // may be changed, and the object gives no text of its own.
  virtual bool IsInputAsset() const { return true; }
  virtual bool IsAssetPathWritable() const { return true; }
  virtual MSTR GetAssetDesc() const { return MSTR(); }
};

} // namespace MaxSDK::AssetManagement
