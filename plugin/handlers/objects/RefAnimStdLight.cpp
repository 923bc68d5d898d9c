#include "handlers/objects/RefAnimStdLight.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimStdLightClassDesc : public KelvaronsClassDesc {
public:
  RefAnimStdLightClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_STD_LIGHT, L"RefAnimStdLight", REFANIM_SUPER_CLASS_ID,
                           RefAnimStdLight::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimStdLight()); }
};

} // namespace

MSTR& RefAnimStdLight::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_STD_LIGHT); }

ClassDesc2* GetRefAnimStdLightDesc() {
  static RefAnimStdLightClassDesc desc;
  return &desc;
}
