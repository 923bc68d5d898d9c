#include "PFActionList.h"

#include "ClassDirectory.h"

namespace {

class PFActionListClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new PFActionList()); }
  const MCHAR* ClassName() override { return L"PF Action List"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"PFActionList"; }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return PF_ACTION_LIST_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static PFActionListClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

void PFActionList::GetClassName(MSTR& s, bool /*localized*/) { s = L"PF Action List"; }

ReferenceTarget* PFActionList::Clone(RemapDir& remap) {
  auto* copy = new PFActionList();
  BaseClone(this, copy, remap);
  return copy;
}
