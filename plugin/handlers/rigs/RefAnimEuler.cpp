#include "handlers/rigs/RefAnimEuler.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimEulerClassDesc : public KelvaronsClassDesc {
public:
  RefAnimEulerClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_EULER, L"RefAnimEuler", REFANIM_SUPER_CLASS_ID,
                           RefAnimEuler::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimEuler()); }
};

} // namespace

MSTR& RefAnimEuler::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_EULER); }

ClassDesc2* GetRefAnimEulerDesc() {
  static RefAnimEulerClassDesc desc;
  return &desc;
}
