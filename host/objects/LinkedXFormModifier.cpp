/*
 * Registers the linked-transform modifier with the class directory and describes its two block
 * parameters. A new modifier builds its block from the descriptor, while one made for loading or
 * cloning starts empty and is filled afterwards.
 */
#include "LinkedXFormModifier.h"

#include "plugins/ClassDirectory.h"

namespace {

class LinkedXFormModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new LinkedXFormModifier(loading)); }
  const MCHAR* ClassName() override { return L"Linked XForm"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"LinkedXForm"; }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return LINKED_XFORM_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

LinkedXFormModifierClassDesc linkedXFormDesc;
ParamBlockDesc2 linkedXFormParams(0, L"LinkedXFormParameters", 0, &linkedXFormDesc, P_AUTO_CONSTRUCT, 0,
                                  {
                                      ParamDef(LinkedXFormModifier::kControl, L"control", TYPE_INODE, 0),
                                      ParamDef(LinkedXFormModifier::kBlend, L"blend", TYPE_FLOAT, P_ANIMATABLE)
                                          .Default(1.0f)
                                          .Range(0.0f, 1.0f),
                                  });

// Runs while the program's static objects are initialised, and must stay below linkedXFormDesc,
// whose address it hands to the directory.
[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&linkedXFormDesc, whyNot);
}();

} // namespace

// A modifier made for loading has no block until the scene reader restores it, so code that runs
// in between must allow for that.
LinkedXFormModifier::LinkedXFormModifier(BOOL loading) {
  if (!loading) linkedXFormDesc.MakeAutoParamBlocks(this);
}

void LinkedXFormModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Linked XForm"); }

ReferenceTarget* LinkedXFormModifier::Clone(RemapDir& remap) {
  // TRUE skips the default block, because CloneBlockInto gives the copy one taken from this
  // modifier.
  auto* copy = new LinkedXFormModifier(TRUE);
  CopyModifierState(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
