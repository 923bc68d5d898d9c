/*
 * Registers the editable mesh class with the class directory during static initialisation, and
 * supplies the object's class name and its cloning. Clone makes the new object itself and leaves
 * the base classes' share of the copy to BaseClone.
 */
#include "TriObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class TriObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // The cast to Animatable comes before the pointer turns into void*, because void* can only be
  // cast back to the type it was made from.
  void* Create(BOOL) override { return static_cast<Animatable*>(new TriObject); }
  const MCHAR* ClassName() override { return L"Editable Mesh"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"Editable_mesh"; }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return TRIOBJ_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

TriObjectClassDesc triDesc;

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&triDesc, whyNot);
}();

} // namespace

void TriObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Editable Mesh"); }

ReferenceTarget* TriObject::Clone(RemapDir& remap) {
  auto* copy = new TriObject;
  BaseClone(this, copy, remap);
  return copy;
}
