/*
 * Registers the sphere class and implements how a sphere comes into being: fresh with a default
 * parameter block, or bare when a scene load or a clone will provide the block. Both the
 * descriptor and the block description live as long as the program, since the directory and the
 * blocks refer to them.
 */
#include "SphereObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class SphereObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new SphereObject(loading)); }
  const MCHAR* ClassName() override { return L"Sphere"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return SPHERE_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

SphereObjectClassDesc sphereDesc;
// The sphere's whole shape is in these three values. Radius and hemisphere can be animated, but
// segs cannot; it stays between 4 and 200, and hemisphere runs from 0 to 1.
ParamBlockDesc2 sphereParams(0, L"SphereParameters", 0, &sphereDesc, P_AUTO_CONSTRUCT, 0,
                             {
                                 ParamDef(SphereObject::kRadius, L"radius", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e9f),
                                 ParamDef(SphereObject::kSegs, L"segs", TYPE_INT, 0).Default(32).Range(4, 200),
                                 ParamDef(SphereObject::kHemisphere, L"hemisphere", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(0.0f, 1.0f),
                             });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&sphereDesc, whyNot);
}();

} // namespace

SphereObject::SphereObject(BOOL loading) {
  if (!loading) sphereDesc.MakeAutoParamBlocks(this);
}

void SphereObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Sphere"); }

ReferenceTarget* SphereObject::Clone(RemapDir& remap) {
  auto* copy = new SphereObject(TRUE);
  CloneBlockInto(copy, remap);
  // BaseClone comes last, when the copy already has its block.
  BaseClone(this, copy, remap);
  return copy;
}
