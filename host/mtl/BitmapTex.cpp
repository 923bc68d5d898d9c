/*
 * Makes the bitmap texture map known to the class directory during static initialisation and
 * builds its instances, new or cloned. The descriptor, its parameter block description and the
 * registration depend on each other in that order, which their order of declaration here keeps.
 */
#include "BitmapTex.h"

#include "assets/AssetUser.h"
#include "plugins/ClassDirectory.h"

namespace {

class BitmapTexClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The cast fixes which base the untyped pointer addresses, so a receiver has to turn it back
  // into Animatable before any other type.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new BitmapTex(loading)); }
  const MCHAR* ClassName() override { return L"Bitmaptexture"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return BITMAP_TEX_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

BitmapTexClassDesc bitmapTexDesc;
ParamBlockDesc2 bitmapTexParams(0, L"BitmapParameters", 0, &bitmapTexDesc, P_AUTO_CONSTRUCT, 0,
                                {
                                    ParamDef(BitmapTex::kFileName, L"fileName", TYPE_FILENAME, 0)
                                        .Default(L"")
                                        .AssetTypeID(MaxSDK::AssetManagement::kBitmapAsset),
                                });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&bitmapTexDesc, whyNot);
}();

} // namespace

BitmapTex::BitmapTex(BOOL loading) {
  if (loading) return;
  TakeNewName();
  bitmapTexDesc.MakeAutoParamBlocks(this);
}

void BitmapTex::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"Bitmaptexture"); }

ReferenceTarget* BitmapTex::Clone(RemapDir& remap) {
  // TRUE skips the name and the block, so a clone uses up no map number. The remap entry precedes
  // the block's cloning so that references back to this map can resolve to the copy.
  auto* copy = new BitmapTex(TRUE);
  remap.AddEntry(this, copy);
  CopyBaseInto(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
