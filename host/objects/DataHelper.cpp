/*
 * Registers a helper class whose five parameters live in an older-style IParamBlock, created from
 * a plain descriptor table rather than a ParamBlockDesc2. The block is reference 0, and pblock_
 * follows it through SetReference. Construction for loading and cloning leaves that reference
 * empty to be filled afterwards.
 */
#include "DataHelper.h"

#include "plugins/ClassDirectory.h"

namespace {

class DataHelperClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new DataHelper(loading)); }
  const MCHAR* ClassName() override { return L"DataHelper"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return DATA_HELPER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

DataHelperClassDesc dataHelperDesc;

const ParamBlockDescID kDataHelperParams[] = {
    {TYPE_FLOAT, L"length", TRUE, DataHelper::kLength},    {TYPE_INT, L"segments", TRUE, DataHelper::kSegments},
    {TYPE_BOOL, L"enabled", TRUE, DataHelper::kEnabled},   {TYPE_RGBA, L"tint", TRUE, DataHelper::kTint},
    {TYPE_POINT3, L"offset", TRUE, DataHelper::kOffset},
};

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&dataHelperDesc, whyNot);
}();

} // namespace

DataHelper::DataHelper(BOOL loading) {
  if (loading) return;
  // The 5 is the number of rows in kDataHelperParams and must change with it. ReplaceReference
  // stores the block through SetReference, so pblock_ is set before the defaults below are
  // written. Offset gets no explicit default here.
  ReplaceReference(0, CreateParameterBlock(kDataHelperParams, 5, 1));
  pblock_->SetValue(kLength, 0, 10.0f);
  pblock_->SetValue(kSegments, 0, 4);
  pblock_->SetValue(kEnabled, 0, 1);
  pblock_->SetValue(kTint, 0, Color(0.5f, 0.5f, 0.5f));
}

void DataHelper::GetClassName(MSTR& s, bool /*localized*/) { s = L"DataHelper"; }

void DataHelper::SetReference(int i, RefTargetHandle rtarg) {
  // A null target, or one that is not an IParamBlock, leaves pblock_ null.
  if (i == 0) pblock_ = dynamic_cast<IParamBlock*>(rtarg);
}

MSTR DataHelper::SubAnimName(int i, bool /*localized*/) { return i == 0 ? MSTR(L"Parameters") : MSTR(); }

ReferenceTarget* DataHelper::Clone(RemapDir& remap) {
  auto* copy = new DataHelper(TRUE);
  // A helper without a block yields a copy without one.
  if (pblock_) copy->ReplaceReference(0, remap.CloneRef(pblock_));
  BaseClone(this, copy, remap);
  return copy;
}
