#include "DummyObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class DummyClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new DummyObject()); }
  const MCHAR* ClassName() override { return L"Dummy"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return DUMMY_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

DummyClassDesc dummyDesc;

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&dummyDesc, whyNot);
}();

} // namespace

void DummyObject::GetClassName(MSTR& s, bool /*localized*/) { s = L"Dummy"; }

ReferenceTarget* DummyObject::Clone(RemapDir& remap) {
  auto* copy = new DummyObject();
  BaseClone(this, copy, remap);
  return copy;
}
