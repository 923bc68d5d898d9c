#include "handlers/objects/RefAnimMod.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimModClassDesc : public KelvaronsClassDesc {
public:
  RefAnimModClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MOD, L"RefAnimMod", REFANIM_SUPER_CLASS_ID,
                           RefAnimMod::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMod()); }
};

} // namespace

MSTR& RefAnimMod::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_MOD); }

ClassDesc2* GetRefAnimModDesc() {
  static RefAnimModClassDesc desc;
  return &desc;
}
