#include "PFSystem.h"

#include "ClassDirectory.h"

namespace {

template <class T>
class PlainHelperDesc : public ClassDesc2 {
public:
  PlainHelperDesc(const MCHAR* name, const MCHAR* internalName, Class_ID id)
      : name_(name), internal_(internalName), id_(id) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new T()); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return internal_; }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const MCHAR* name_;
  const MCHAR* internal_;
  Class_ID id_;
};

[[maybe_unused]] const bool kRegistered = [] {
  static PlainHelperDesc<PFSystem> systemDesc(L"PF System", L"PFSystem", PF_SYSTEM_CLASS_ID);
  static PlainHelperDesc<PFAction> actionDesc(L"PF Action", L"PFAction", PF_ACTION_CLASS_ID);
  std::wstring whyNot;
  const bool system = GetClassDirectory().AddClass(&systemDesc, whyNot);
  return GetClassDirectory().AddClass(&actionDesc, whyNot) && system;
}();

} // namespace

void PFSystem::GetClassName(MSTR& s, bool /*localized*/) { s = L"PF System"; }

ReferenceTarget* PFSystem::Clone(RemapDir& remap) {
  auto* copy = new PFSystem();
  BaseClone(this, copy, remap);
  return copy;
}

void PFAction::GetClassName(MSTR& s, bool /*localized*/) { s = L"PF Action"; }

BaseInterface* PFAction::GetInterface(Interface_ID id) {
  if (id == PFACTION_INTERFACE) return &action_;
  return HelperObject::GetInterface(id);
}

ReferenceTarget* PFAction::Clone(RemapDir& remap) {
  auto* copy = new PFAction();
  BaseClone(this, copy, remap);
  return copy;
}
