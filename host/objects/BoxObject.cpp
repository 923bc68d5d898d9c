/*
 * Makes a box whose dimensions live only in its parameter block. The descriptor is registered
 * during static initialization and creates boxes either with a default block or, when loading,
 * with none. The size methods work at time 0 and have to allow for a missing block.
 */
#include "BoxObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class BoxObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new BoxObject(loading)); }
  const MCHAR* ClassName() override { return L"Box"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return BOX_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Must precede boxParams and the registration, which both use its address.
BoxObjectClassDesc boxDesc;
// Width and length stop at 0, while height may be negative.
ParamBlockDesc2 boxParams(0, L"BoxParameters", 0, &boxDesc, P_AUTO_CONSTRUCT, 0,
                          {
                              ParamDef(BoxObject::kWidth, L"width", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e9f),
                              ParamDef(BoxObject::kLength, L"length", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e9f),
                              ParamDef(BoxObject::kHeight, L"height", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(-1e9f, 1e9f),
                          });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&boxDesc, whyNot);
}();

} // namespace

BoxObject::BoxObject(BOOL loading) {
  if (!loading) boxDesc.MakeAutoParamBlocks(this);
}

// Delegating to the other constructor with FALSE makes the block first, which the SetValue calls
// need.
BoxObject::BoxObject(const Point3& size) : BoxObject(FALSE) {
  pblock_->SetValue(kWidth, 0, size.x);
  pblock_->SetValue(kLength, 0, size.y);
  pblock_->SetValue(kHeight, 0, size.z);
}

void BoxObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Box"); }

Point3 BoxObject::GetSize() {
  // A box created for loading has no block until one is restored; it then reports a default
  // Point3.
  if (!pblock_) return Point3();
  return Point3(pblock_->GetFloat(kWidth), pblock_->GetFloat(kLength), pblock_->GetFloat(kHeight));
}

void BoxObject::SetSize(const Point3& size) {
  if (!pblock_) return;
  pblock_->SetValue(kWidth, 0, size.x);
  pblock_->SetValue(kLength, 0, size.y);
  pblock_->SetValue(kHeight, 0, size.z);
}

ReferenceTarget* BoxObject::Clone(RemapDir& remap) {
  // TRUE leaves the copy without a default block, so the only one it gets is cloned from this box.
  // Copying through GetSize would carry just the values at time 0.
  auto* copy = new BoxObject(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
