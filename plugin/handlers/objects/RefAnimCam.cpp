#include "handlers/objects/RefAnimCam.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimCamClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCamClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CAM, L"RefAnimCam", REFANIM_SUPER_CLASS_ID,
                           RefAnimCam::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCam()); }
};

} // namespace

MSTR& RefAnimCam::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CAM); }

ClassDesc2* GetRefAnimCamDesc() {
  static RefAnimCamClassDesc desc;
  return &desc;
}
