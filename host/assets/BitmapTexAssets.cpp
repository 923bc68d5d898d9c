// The bitmap texture's image file in the asset enumeration (declared with
// the map in mtl/BitmapTex.h).
#include "mtl/BitmapTex.h"

#include "assets/AssetEnumCallback.h"
#include "assets/IAssetAccessor.h"
#include "assets/IPathConfigMgr.h"
#include "params/IParamBlock2.h"

namespace {

using namespace MaxSDK::AssetManagement;

// Borrows the block, and is built on the stack for one enumeration call, so a callback must not
// keep a pointer to it.
class BitmapTexAccessor : public IAssetAccessor {
public:
  explicit BitmapTexAccessor(IParamBlock2* pblock) : pblock_(pblock) {}
  AssetUser GetAsset() const override { return pblock_->GetAssetUser(BitmapTex::kFileName); }
  bool SetAsset(const AssetUser& asset) override { return pblock_->SetValue(BitmapTex::kFileName, 0, asset) != FALSE; }
  AssetType GetAssetType() const override { return kBitmapAsset; }

private:
  IParamBlock2* pblock_;
};

} // namespace

void BitmapTex::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
  // The flag is only tested here. ReferenceMaker::EnumAuxFiles returns at once when it is already
  // set, so setting it before the base call would cut off a walk that relies on that default.
  if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
  if (IParamBlock2* pblock = GetParamBlock(0)) {
    BitmapTexAccessor accessor(pblock);
    const AssetUser asset = accessor.GetAsset();
    if (asset.GetId() != kInvalidId) {
      // The cast is unchecked: a caller that passes this flag must pass an IEnumAuxAssetsCallback.
      if (flags & FILE_ENUM_ACCESSOR_INTERFACE) static_cast<IEnumAuxAssetsCallback&>(callback).DeclareAsset(accessor);
      else IPathConfigMgr::GetPathConfigMgr()->RecordInputAsset(asset, callback, flags);
    }
  }
  ParamBlockOwner<Texmap>::EnumAuxFiles(callback, flags);
}
