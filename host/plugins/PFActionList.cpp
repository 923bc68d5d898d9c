/*
 * Registers the action list helper with the class directory and ties each list object to the
 * PFActionTable that edits its parameter block. The table keeps no entries of its own: it reaches
 * the block through BlockOf, so callers of the interface read and change the block itself. A list
 * made with loading false gets its block in the constructor, while a loaded or cloned one starts
 * without and is filled afterwards.
 */
#include "PFActionList.h"

#include "ClassDirectory.h"

namespace {

class PFActionListClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new PFActionList(loading)); }
  const MCHAR* ClassName() override { return L"PF Action List"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"PFActionList"; }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return PF_ACTION_LIST_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

PFActionListClassDesc listDesc;
ParamBlockDesc2 listParams(0, L"ActionList", 0, &listDesc, P_AUTO_CONSTRUCT, 0,
                           {
                               ParamDef(PFActionTable::kActions, L"actions", TYPE_INODE | TYPE_TAB, 0),
                               ParamDef(PFActionTable::kActive, L"activity", TYPE_INT | TYPE_TAB, 0),
                               ParamDef(PFActionTable::kDisplay, L"display", TYPE_BOOL, 0).Default(1),
                           });

// Defined after listDesc and listParams because objects of one source file are initialized in the
// order of their definitions.
[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&listDesc, whyNot);
}();

IParamBlock2* BlockOf(ReferenceTarget* owner) { return static_cast<PFActionList*>(owner)->GetParamBlock(0); }

} // namespace

PFActionList::PFActionList(BOOL loading) : actions_(this, &BlockOf) {
  if (!loading) listDesc.MakeAutoParamBlocks(this);
}

void PFActionList::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"PF Action List"); }

BaseInterface* PFActionList::GetInterface(Interface_ID id) {
  if (id == PFACTIONLIST_INTERFACE) return &actions_;
  return HelperObject::GetInterface(id);
}

ReferenceTarget* PFActionList::Clone(RemapDir& remap) {
  auto* copy = new PFActionList(TRUE);
  CloneBlockInto(copy, remap);
  // Has to follow CloneBlockInto: the table works on the copy's block and returns at once while
  // there is none.
  copy->actions_.TakeCopiedActions(remap);
  BaseClone(this, copy, remap);
  return copy;
}
