#include "handlers/objects/RefAnimBevelProfile.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimBevelProfileClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBevelProfileClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BEVEL_PROFILE, L"RefAnimBevelProfile", REFANIM_SUPER_CLASS_ID,
                           RefAnimBevelProfile::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBevelProfile()); }
};

} // namespace

MSTR& RefAnimBevelProfile::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BEVEL_PROFILE); }

ClassDesc2* GetRefAnimBevelProfileDesc() {
  static RefAnimBevelProfileClassDesc desc;
  return &desc;
}
