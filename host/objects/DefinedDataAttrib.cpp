/*
 * Registers a custom attribute class with one animatable level, and keeps a list of the handles of
 * its living instances. Constructor and destructor maintain that list; Redefine goes through it to
 * tell the dependents of each instance that the definition changed. The list holds handles, not
 * pointers, so it neither owns the attributes nor keeps them alive.
 */
#include "DefinedDataAttrib.h"

#include "plugins/ClassDirectory.h"

#include <algorithm>
#include <vector>

namespace {

class DefinedDataAttribClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new DefinedDataAttrib(loading)); }
  const MCHAR* ClassName() override { return L"Defined Data"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"DefinedData"; }
  SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
  Class_ID ClassID() override { return DEFINED_DATA_ATTRIB_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

DefinedDataAttribClassDesc definedDataDesc;
ParamBlockDesc2 definedDataParams(0, L"DefinedDataParameters", 0, &definedDataDesc, P_AUTO_CONSTRUCT, 0,
                                {
                                    ParamDef(DefinedDataAttrib::kLevel, L"level", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
                                });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&definedDataDesc, whyNot);
}();

// The live attributes of the class, by handle, so that a redefinition
// reaches them without a walk of the scene.
std::vector<AnimHandle>& LiveAttributes() {
  // Built on the first call, so an attribute constructed during static initialisation still finds
  // a ready list.
  static std::vector<AnimHandle> live;
  return live;
}

} // namespace

DefinedDataAttrib::DefinedDataAttrib(BOOL loading) {
  // Comes before the loading test, so loaded and cloned attributes are listed as well as new ones.
  LiveAttributes().push_back(GetHandleByAnim(this));
  if (!loading) definedDataDesc.MakeAutoParamBlocks(this);
}

DefinedDataAttrib::~DefinedDataAttrib() {
  std::vector<AnimHandle>& live = LiveAttributes();
  live.erase(std::remove(live.begin(), live.end(), GetHandleByAnim(this)), live.end());
}

// Walks a copy because constructors and destructors change the shared list, which would invalidate
// the iteration. If the first of three attributes causes the third to be deleted, the third handle
// no longer resolves and is passed over. Attributes created meanwhile are not in the copy and are
// not told.
void DefinedDataAttrib::Redefine() {
  // A dependent may delete attributes while it is told: each is looked up
  // again by handle.
  const std::vector<AnimHandle> live = LiveAttributes();
  for (AnimHandle handle : live)
    if (auto* attribute = dynamic_cast<DefinedDataAttrib*>(GetAnimByHandle(handle)))
      attribute->NotifyDependents(FOREVER, PART_ALL, REFMSG_CUSTATTRIB_REDEFINED);
}

void DefinedDataAttrib::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Defined Data"); }

const MCHAR* DefinedDataAttrib::GetName(bool /*localized*/) { return L"Defined Data"; }

ReferenceTarget* DefinedDataAttrib::Clone(RemapDir& remap) {
  // TRUE avoids a default block that CloneBlockInto would have to replace; the constructor still
  // lists the copy, so a later Redefine reaches it.
  auto* copy = new DefinedDataAttrib(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
