/*
 * Supplies the class descriptor of the forest record kind and narrows what RefAnimWithRefs counts
 * as an edit: the base judges geometry changes alone, and other parts are ignored outright.
 */
#include "handlers/objects/RefAnimForest.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimForestClassDesc : public KelvaronsClassDesc {
public:
  RefAnimForestClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_FOREST, L"RefAnimForest", REFANIM_SUPER_CLASS_ID,
                           RefAnimForest::kClassID) {}
  // Gives null when memory runs out; the cast fixes which base's address the void pointer carries.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimForest()); }
};

} // namespace

MSTR& RefAnimForest::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_FOREST); }

ReferenceTarget* RefAnimForest::Clone(RemapDir& remap) {
  auto* copy = new RefAnimForest;
  BaseClone(this, copy, remap);
  return copy;
}

BOOL RefAnimForest::IsIgnorableChange(PartID partID) {
  constexpr PartID kGeometry = 2;
  return partID == kGeometry ? RefAnimWithRefs::IsIgnorableChange(partID) : TRUE;
}

ClassDesc2* GetRefAnimForestDesc() {
  static RefAnimForestClassDesc desc;
  return &desc;
}
