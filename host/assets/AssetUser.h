// Asset tracking's value types: what kind of file an asset is, its id, and
// AssetUser, the handle through which scene objects hold a file path that
// the host's asset manager knows (IAssetManager.h hands them out).
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

namespace MaxSDK::AssetManagement {

// The kinds of file the host tracks. The numbers are the host's.
enum AssetType {
  kOtherAsset = 0,
  kBitmapAsset = 1,
  kXRefAsset = 2,       // a scene file an external-reference entry stands for
  kPhotometricAsset = 3,
  kAnimationAsset = 4,
  kVideoPost = 5,
  kBatchRender = 6,
  kExternalLink = 7,    // a file a plug-in links the scene to
  kRenderOutput = 8,
};

// One asset of the manager; kInvalidId stands for none.
using AssetId = ULONG;
constexpr AssetId kInvalidId = 0;

// An asset as its users hold it: its id, through which its file name and
// type are found. A default AssetUser is the empty asset (kInvalidId, no
// file name). Copies name the same asset.
class AssetUser {
public:
  AssetUser() = default;

  AssetId GetId() const { return id_; }
  // The file name as the asset was made with (empty for the empty asset).
  const MSTR& GetFileName() const;
  AssetType GetType() const;
  // The file's full path: the file name when it is absolute, else the file
  // name resolved against the working folder. Answers whether that file
  // exists; path is set either way (empty for the empty asset).
  bool GetFullFilePath(MSTR& path) const;

  bool operator==(const AssetUser& other) const { return id_ == other.id_; }

private:
  friend class IAssetManager;
  explicit AssetUser(AssetId id) : id_(id) {}

  AssetId id_ = kInvalidId;
};

} // namespace MaxSDK::AssetManagement
