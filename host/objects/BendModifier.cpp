/*
 * Registers the bend modifier with the class directory at library load and ties its parameter
 * table to the descriptor that builds blocks from it. New modifiers get a default block that way,
 * while cloned ones receive theirs from the source.
 */
#include "BendModifier.h"

#include "plugins/ClassDirectory.h"

namespace {

class BendModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The pointer becomes an Animatable* before it turns into void*, so whoever receives it must
  // cast back to Animatable* and not to BendModifier*.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new BendModifier(loading)); }
  const MCHAR* ClassName() override { return L"Bend"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return BEND_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

BendModifierClassDesc bendDesc;
ParamBlockDesc2 bendParams(0, L"BendParameters", 0, &bendDesc, P_AUTO_CONSTRUCT, 0,
                           {
                               ParamDef(BendModifier::kAngle, L"angle", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(-1e6f, 1e6f),
                               ParamDef(BendModifier::kDirection, L"direction", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(-1e6f, 1e6f),
                               ParamDef(BendModifier::kAxis, L"axis", TYPE_INT, 0).Default(2).Range(0, 2),
                           });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&bendDesc, whyNot);
}();

} // namespace

BendModifier::BendModifier(BOOL loading) {
  if (!loading) bendDesc.MakeAutoParamBlocks(this);
}

void BendModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Bend"); }

ReferenceTarget* BendModifier::Clone(RemapDir& remap) {
  // TRUE keeps the constructor from building a default block, which CloneBlockInto would otherwise
  // have to replace. BaseClone comes last, when the copy has its state and block.
  auto* copy = new BendModifier(TRUE);
  CopyModifierState(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
