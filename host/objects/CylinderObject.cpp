/*
 * Adds a cylinder geometry class to the class directory, with a parameter block for radius,
 * height, height segments and sides. The descriptor is defined first because both the block
 * description and the registration take its address. An object made with loading set starts
 * without a block; Clone uses that path and fills the copy itself.
 */
#include "CylinderObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class CylinderObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new CylinderObject(loading)); }
  const MCHAR* ClassName() override { return L"Cylinder"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return CYLINDER_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

CylinderObjectClassDesc cylinderDesc;
// Height may be negative while radius may not; sides stop at 3, the fewest that enclose an area.
ParamBlockDesc2 cylinderParams(0, L"CylinderParameters", 0, &cylinderDesc, P_AUTO_CONSTRUCT, 0,
                             {
                                 ParamDef(CylinderObject::kRadius, L"radius", TYPE_FLOAT, P_ANIMATABLE).Default(15.0f).Range(0.0f, 1e9f),
                                 ParamDef(CylinderObject::kHeight, L"height", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(-1e9f, 1e9f),
                                 ParamDef(CylinderObject::kHeightSegs, L"heightsegs", TYPE_INT, 0).Default(5).Range(1, 200),
                                 ParamDef(CylinderObject::kSides, L"sides", TYPE_INT, 0).Default(18).Range(3, 200),
                             });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&cylinderDesc, whyNot);
}();

} // namespace

CylinderObject::CylinderObject(BOOL loading) {
  if (!loading) cylinderDesc.MakeAutoParamBlocks(this);
}

void CylinderObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Cylinder"); }

ReferenceTarget* CylinderObject::Clone(RemapDir& remap) {
  // TRUE keeps the constructor from building a default block, since CloneBlockInto provides the
  // copy's parameters.
  auto* copy = new CylinderObject(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
