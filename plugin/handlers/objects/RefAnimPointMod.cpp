#include "handlers/objects/RefAnimPointMod.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimPointModClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPointModClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_POINT_MOD, L"RefAnimPointMod", REFANIM_SUPER_CLASS_ID,
                           RefAnimPointMod::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPointMod()); }
};

} // namespace

MSTR& RefAnimPointMod::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_POINT_MOD); }

ClassDesc2* GetRefAnimPointModDesc() {
  static RefAnimPointModClassDesc desc;
  return &desc;
}
