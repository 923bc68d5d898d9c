#include "handlers/objects/RefAnimCloth.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "noderef/RefNode.h"

#include <new>

namespace {

class RefAnimClothClassDesc : public KelvaronsClassDesc {
public:
  RefAnimClothClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CLOTH, L"RefAnimCloth", REFANIM_SUPER_CLASS_ID,
                           RefAnimCloth::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCloth()); }
};

} // namespace

MSTR& RefAnimCloth::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CLOTH); }

void RefAnimCloth::ClothHook() {
  if (RefNode* record = GetRefNode()) record->MarkModsReplaced();
}

ClassDesc2* GetRefAnimClothDesc() {
  static RefAnimClothClassDesc desc;
  return &desc;
}
