/*
 * Registers the cloth modifier class and clones its instances. The class adds no parameter block,
 * so creation can ignore the loading flag.
 */
#include "ClothModifier.h"

#include "plugins/ClassDirectory.h"

namespace {

class ClothModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new ClothModifier()); }
  const MCHAR* ClassName() override { return L"Cloth"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return CLOTH_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  // Static because the directory is given its address, so the descriptor has to outlive this
  // initializer.
  static ClothModifierClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

void ClothModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Cloth"); }

ReferenceTarget* ClothModifier::Clone(RemapDir& remap) {
  auto* copy = new ClothModifier();
  // Copies the state held by the modifier base; the class has no members of its own to add.
  CopyModifierState(copy);
  BaseClone(this, copy, remap);
  return copy;
}
