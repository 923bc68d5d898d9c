/*
 * Registers the dummy helper's descriptor with the class directory during static initialisation,
 * and implements the helper's single reference, a parameter block. A fresh object builds that
 * block from kDummyParams. One made for loading starts without it, and Clone uses the same path
 * before filling reference 0 itself.
 */
#include "DummyObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class DummyClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The void* carries the Animatable base's address, so a receiver must cast it back to
  // Animatable*, not to DummyObject*.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new DummyObject(loading)); }
  const MCHAR* ClassName() override { return L"Dummy"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return DUMMY_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

DummyClassDesc dummyDesc;

const ParamBlockDescID kDummyParams[] = {
    {TYPE_FLOAT, L"length", TRUE, DummyObject::kLength},  {TYPE_INT, L"segments", TRUE, DummyObject::kSegments},
    {TYPE_BOOL, L"enabled", TRUE, DummyObject::kEnabled}, {TYPE_RGBA, L"tint", TRUE, DummyObject::kTint},
    {TYPE_POINT3, L"offset", TRUE, DummyObject::kOffset},
};

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&dummyDesc, whyNot);
}();

} // namespace

DummyObject::DummyObject(BOOL loading) {
  if (loading) return;
  // The 5 must match the number of entries in kDummyParams.
  ReplaceReference(0, CreateParameterBlock(kDummyParams, 5, 1));
}

void DummyObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Dummy"); }

void DummyObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) pblock_ = dynamic_cast<IParamBlock*>(rtarg);
}

MSTR DummyObject::SubAnimName(int i, bool /*localized*/) { return i == 0 ? MSTR::Static(L"Parameters") : MSTR(); }

ReferenceTarget* DummyObject::Clone(RemapDir& remap) {
  // TRUE skips building a default block that the next line would replace.
  auto* copy = new DummyObject(TRUE);
  // Cloning through remap keeps a block already copied in this operation from being copied twice.
  if (pblock_) copy->ReplaceReference(0, remap.CloneRef(pblock_));
  BaseClone(this, copy, remap);
  return copy;
}
