/*
 * Registers the taper modifier and takes care of creating and cloning it. Its settings are in a
 * parameter block described here, but a modifier also carries state of its own base class, so a
 * clone is assembled from both. The constructor's loading flag decides whether a default block is
 * made.
 */
#include "TaperModifier.h"

#include "plugins/ClassDirectory.h"

namespace {

class TaperModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new TaperModifier(loading)); }
  const MCHAR* ClassName() override { return L"Taper"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return TAPER_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

TaperModifierClassDesc taperDesc;
// An amount and curve of 0 are the neutral start, and both may go negative. The axis is an index
// from 0 to 2, so the default 2 means z.
ParamBlockDesc2 taperParams(0, L"TaperParameters", 0, &taperDesc, P_AUTO_CONSTRUCT, 0,
                           {
                               ParamDef(TaperModifier::kAmount, L"amount", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(-10.0f, 10.0f),
                               ParamDef(TaperModifier::kCurve, L"curve", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(-10.0f, 10.0f),
                               ParamDef(TaperModifier::kPrimaryAxis, L"primaryAxis", TYPE_INT, 0).Default(2).Range(0, 2),
                           });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&taperDesc, whyNot);
}();

} // namespace

TaperModifier::TaperModifier(BOOL loading) {
  if (!loading) taperDesc.MakeAutoParamBlocks(this);
}

void TaperModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Taper"); }

ReferenceTarget* TaperModifier::Clone(RemapDir& remap) {
  auto* copy = new TaperModifier(TRUE);
  // The modifier base's own state is not in the parameter block, so CloneBlockInto alone would not
  // carry it over.
  CopyModifierState(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
