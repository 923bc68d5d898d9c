/*
 * Registers the point helper class during static initialisation and creates and clones its
 * objects. All of a helper's own values sit in the parameter block, so there is no Save or Load
 * here, and cloning comes down to copying the block and calling BaseClone.
 */
#include "PointHelper.h"

#include "plugins/ClassDirectory.h"

namespace {

class PointHelperClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new PointHelper(loading)); }
  const MCHAR* ClassName() override { return L"Point"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return POINT_HELPER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

PointHelperClassDesc pointDesc;
// P_AUTO_CONSTRUCT goes with the MakeAutoParamBlocks call in the constructor: a new helper starts
// at size 20 with the cross on and the box off.
ParamBlockDesc2 pointParams(0, L"PointParameters", 0, &pointDesc, P_AUTO_CONSTRUCT, 0,
                            {
                                ParamDef(PointHelper::kSize, L"size", TYPE_FLOAT, P_ANIMATABLE).Default(20.0f).Range(0.0f, 1e9f),
                                ParamDef(PointHelper::kCross, L"cross", TYPE_BOOL, 0).Default(1),
                                ParamDef(PointHelper::kBox, L"box", TYPE_BOOL, 0).Default(0),
                            });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&pointDesc, whyNot);
}();

} // namespace

PointHelper::PointHelper(BOOL loading) {
  if (!loading) pointDesc.MakeAutoParamBlocks(this);
}

void PointHelper::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Point"); }

ReferenceTarget* PointHelper::Clone(RemapDir& remap) {
  // Made as if loading, without a block, so that the cloned block fills an empty slot instead of
  // replacing a fresh default one.
  auto* copy = new PointHelper(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
