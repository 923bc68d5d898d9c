/*
 * Describes the standard material to the class directory at library load, and builds and clones
 * its instances. A fresh material takes a name and has stdMtlDesc build its block from the
 * stdMtlParams table. One made with loading set gets neither, so its creator must supply the
 * block, as Clone does with CloneBlockInto.
 */
#include "StdMtl.h"

#include "plugins/ClassDirectory.h"

namespace {

class StdMtlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new StdMtl(loading)); }
  const MCHAR* ClassName() override { return L"Standardmaterial"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  Class_ID ClassID() override { return STD_MTL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Statics of one source file are initialised top to bottom, so the descriptor is ready before the
// table and the registration use it.
StdMtlClassDesc stdMtlDesc;
ParamBlockDesc2 stdMtlParams(
    0, L"StandardParameters", 0, &stdMtlDesc, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(StdMtl::kDiffuse, L"diffuse", TYPE_RGBA, P_ANIMATABLE).Default(Color(0.5f, 0.5f, 0.5f)),
        ParamDef(StdMtl::kSpecular, L"specular", TYPE_RGBA, P_ANIMATABLE).Default(Color(0.9f, 0.9f, 0.9f)),
        ParamDef(StdMtl::kGlossiness, L"glossiness", TYPE_FLOAT, P_ANIMATABLE).Default(10.0f).Range(0.0f, 100.0f),
        ParamDef(StdMtl::kOpacity, L"opacity", TYPE_FLOAT, P_ANIMATABLE).Default(100.0f).Range(0.0f, 100.0f),
        ParamDef(StdMtl::kDiffuseMap, L"diffuseMap", TYPE_TEXMAP, 0),
    });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&stdMtlDesc, whyNot);
}();

} // namespace

StdMtl::StdMtl(BOOL loading) {
  if (loading) return;
  TakeNewName();
  stdMtlDesc.MakeAutoParamBlocks(this);
}

void StdMtl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"Standardmaterial"); }

ReferenceTarget* StdMtl::Clone(RemapDir& remap) {
  auto* copy = new StdMtl(TRUE);
  // Entered before the block is cloned, so that a reference leading back to this material can be
  // mapped to the copy.
  remap.AddEntry(this, copy);
  CopyBaseInto(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
