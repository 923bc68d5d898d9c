#include "handlers/objects/RefAnimSkin.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimSkinClassDesc : public KelvaronsClassDesc {
public:
  RefAnimSkinClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_SKIN, L"RefAnimSkin", REFANIM_SUPER_CLASS_ID,
                           RefAnimSkin::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimSkin()); }
};

} // namespace

MSTR& RefAnimSkin::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_SKIN); }

ClassDesc2* GetRefAnimSkinDesc() {
  static RefAnimSkinClassDesc desc;
  return &desc;
}
