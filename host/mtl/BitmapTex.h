// BitmapTex: the host's bitmap texture map, an image file by name
// ("fileName" in its parameter block); scripts make it with `bitmapTexture`.
// The stand-in never reads the image.
#pragma once

#include "MtlBase.h"
#include "objects/ParamBlockOwner.h"

constexpr Class_ID BITMAP_TEX_CLASS_ID{0x48535602, 0x00000001};

class BitmapTex : public ParamBlockOwner<Texmap> {
public:
  enum ParamIDs : ParamID { kFileName = 0 };

  // Without loading, a named map without file; while loading, no block.
  explicit BitmapTex(BOOL loading = FALSE);

  Class_ID ClassID() override { return BITMAP_TEX_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Its image file is an input asset of kBitmapAsset (none while fileName is
  // empty); by accessors, one that reads and sets fileName. Defined in
  // assets/BitmapTexAssets.cpp.
  void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;
};
