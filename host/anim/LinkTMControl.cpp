/*
 * Registers a matrix controller class with the host's class directory during static
 * initialisation, and supplies the class name and the cloning; value handling is inherited from
 * MatrixControl.
 */
#include "LinkTMControl.h"

#include "plugins/ClassDirectory.h"

namespace {

class LinkTMControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL) override { return static_cast<Animatable*>(new LinkTMControl()); }
  const MCHAR* ClassName() override { return L"Link_Transform"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return LINK_TM_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static LinkTMControlClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

void LinkTMControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Link_Transform"); }

ReferenceTarget* LinkTMControl::Clone(RemapDir& remap) {
  // The matrix travels through the constructor, so the copy already holds its value when BaseClone
  // runs.
  auto* copy = new LinkTMControl(GetLocalTM());
  BaseClone(this, copy, remap);
  return copy;
}
