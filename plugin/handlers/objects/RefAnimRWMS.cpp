#include "handlers/objects/RefAnimRWMS.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimRWMSClassDesc : public KelvaronsClassDesc {
public:
  RefAnimRWMSClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_RWMS, L"RefAnimRWMS", REFANIM_SUPER_CLASS_ID,
                           RefAnimRWMS::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimRWMS()); }
};

} // namespace

MSTR& RefAnimRWMS::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_RWMS); }

ClassDesc2* GetRefAnimRWMSDesc() {
  static RefAnimRWMSClassDesc desc;
  return &desc;
}
