/*
 * Registers the look-at target's object class and clones its objects, which have no parameter
 * block or other data of their own.
 */
#include "TargetObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class TargetObjectClassDesc : public ClassDesc2 {
public:
  // Zero marks the class as not public, unlike the host classes users create directly.
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new TargetObject); }
  const MCHAR* ClassName() override { return L"Target"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"TargetObject"; }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return TARGET_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  // The directory is given this object's address, so it is static to outlive the lambda.
  static TargetObjectClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

void TargetObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Target"); }

ReferenceTarget* TargetObject::Clone(RemapDir& remap) {
  auto* copy = new TargetObject;
  // With no fields to copy, the base part is all a clone needs.
  BaseClone(this, copy, remap);
  return copy;
}
