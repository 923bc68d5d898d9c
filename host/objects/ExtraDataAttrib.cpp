/*
 * Describes the attribute's class and parameters to the host during static initialisation, then
 * builds instances either with a block of their own or without one, for a file read or a clone to
 * supply.
 */
#include "ExtraDataAttrib.h"

#include "plugins/ClassDirectory.h"

namespace {

class ExtraDataAttribClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The void* result forgets its type, so the cast to Animatable* fixes which base pointer a
  // caller may cast back to.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new ExtraDataAttrib(loading)); }
  const MCHAR* ClassName() override { return L"Extra Data"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"ExtraData"; }
  SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
  Class_ID ClassID() override { return EXTRA_DATA_ATTRIB_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

ExtraDataAttribClassDesc extraDataDesc;
// Statics in one file are built in order of definition, so this stays below extraDataDesc and
// above the registration.
ParamBlockDesc2 extraDataParams(0, L"ExtraDataParameters", 0, &extraDataDesc, P_AUTO_CONSTRUCT, 0,
                                {
                                    ParamDef(ExtraDataAttrib::kWeight, L"weight", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
                                    ParamDef(ExtraDataAttrib::kNotes, L"notes", TYPE_STRING, 0).Default(L""),
                                });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&extraDataDesc, whyNot);
}();

} // namespace

ExtraDataAttrib::ExtraDataAttrib(BOOL loading) {
  if (!loading) extraDataDesc.MakeAutoParamBlocks(this);
}

void ExtraDataAttrib::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Extra Data"); }

const MCHAR* ExtraDataAttrib::GetName(bool /*localized*/) { return L"Extra Data"; }

ReferenceTarget* ExtraDataAttrib::Clone(RemapDir& remap) {
  // TRUE skips the automatic block, since CloneBlockInto provides the copy's block.
  auto* copy = new ExtraDataAttrib(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
