#include "handlers/objects/RefAnimCloth.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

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

ClassDesc2* GetRefAnimClothDesc() {
  static RefAnimClothClassDesc desc;
  return &desc;
}
