/*
 * Implements a material whose slots are spread over four parallel tables in one parameter block,
 * and registers its class and block layout at load time. The block is the only store: slot count
 * and sub-materials are read from it on every call. A resize of one table comes back as a notice
 * from the block, and the material answers by resizing the other three. Construction and
 * SetNumSubMtls go through this same path, then fill the new slots with standard materials.
 */
#include "MultiMtl.h"

#include "StdMtl.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

namespace {

class MultiMtlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // Cast to Animatable before it becomes void*, because a void* can only be cast back to the type
  // it was made from.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new MultiMtl(loading)); }
  const MCHAR* ClassName() override { return L"Multimaterial"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  Class_ID ClassID() override { return MULTI_MTL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Defined ahead of the block description and the registration below, which both take its address.
MultiMtlClassDesc multiMtlDesc;
ParamBlockDesc2 multiMtlParams(0, L"MultiParameters", 0, &multiMtlDesc, P_AUTO_CONSTRUCT, 0,
                               {
                                   ParamDef(MultiMtl::kMaterialList, L"materialList", TYPE_MTL_TAB, 0),
                                   ParamDef(MultiMtl::kMapEnabled, L"mapEnabled", TYPE_BOOL_TAB, 0).Default(1),
                                   ParamDef(MultiMtl::kNames, L"names", TYPE_STRING_TAB, 0).Default(L""),
                                   ParamDef(MultiMtl::kMaterialIDList, L"materialIDList", TYPE_INT_TAB, 0).Default(1),
                               });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&multiMtlDesc, whyNot);
}();

constexpr ParamID kTables[] = {MultiMtl::kMaterialList, MultiMtl::kMapEnabled, MultiMtl::kNames,
                               MultiMtl::kMaterialIDList};

} // namespace

MultiMtl::MultiMtl(BOOL loading, int numSubs) {
  if (loading) return;
  TakeNewName();
  multiMtlDesc.MakeAutoParamBlocks(this);
  SetNumSubMtls(numSubs);
}

void MultiMtl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"Multimaterial"); }

// The copy is made as if loading, so it gets no new name, block or standard materials of its own.
// It is entered in remap before the block is cloned, so a reference back to this material met on
// the way resolves to the copy.
ReferenceTarget* MultiMtl::Clone(RemapDir& remap) {
  auto* copy = new MultiMtl(TRUE);
  remap.AddEntry(this, copy);
  CopyBaseInto(copy);
  if (pblock_) copy->ReplaceReference(0, remap.CloneRef(pblock_));
  BaseClone(this, copy, remap);
  return copy;
}

int MultiMtl::NumSubMtls() { return pblock_ ? pblock_->Count(kMaterialList) : 0; }

Mtl* MultiMtl::GetSubMtl(int i) {
  if (!pblock_ || i < 0 || i >= NumSubMtls()) return nullptr;
  return dynamic_cast<Mtl*>(pblock_->GetReferenceTarget(kMaterialList, 0, i));
}

void MultiMtl::SetNumSubMtls(int n) {
  if (!pblock_) return;
  const int before = NumSubMtls();
  pblock_->SetCount(kMaterialList, n);
  // Only slots added by the resize are filled: going from 3 to 5 fills 3 and 4, and shrinking
  // fills none. The size is read back from the block, not taken from n.
  for (int i = before; i < NumSubMtls(); ++i) {
    auto* sub = new StdMtl();
    // A material the block does not take has no owner, so it is let go here.
    if (!pblock_->SetValue(kMaterialList, 0, sub, i)) sub->MaybeAutoDelete();
  }
}

void MultiMtl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
}

MSTR MultiMtl::SubAnimName(int i, bool) {
  Mtl* sub = GetSubMtl(i);
  return MSTR(FormatWide(L"(%d): %s", i + 1, sub ? sub->GetName().data() : L"None"));
}

RefResult MultiMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  // Undo and redo put every table back themselves.
  if (hTarget == pblock_ && pblock_ && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && !theHold.RestoreOrRedoing()) {
    int tab = 0;
    const ParamID id = pblock_->LastNotifyParamID(tab);
    // Only a negative index leads to a resize; a change reported for a single entry leaves the
    // sizes alone.
    if (tab < 0) MatchTableSizes(id);
  }
  return REF_SUCCEED;
}

void MultiMtl::MatchTableSizes(ParamID id) {
  bool isTable = false;
  for (ParamID t : kTables) isTable = isTable || t == id;
  if (!isTable) return;
  const int n = pblock_->Count(id);
  // Resizing a table can bring a notice that enters this method again; tables already at n are
  // skipped, which ends the recursion. No sub-materials are made here, only in SetNumSubMtls.
  for (ParamID t : kTables) {
    const int before = pblock_->Count(t);
    if (t == id || before == n) continue;
    pblock_->SetCount(t, n);
    // Numbers just the added entries, keeping ids already set: growing from 2 to 4 writes ids 3
    // and 4 at indexes 2 and 3.
    if (t == kMaterialIDList)
      for (int i = before; i < n; ++i) pblock_->SetValue(kMaterialIDList, 0, i + 1, i);
  }
}
