#include "handlers/objects/RefAnimWithRefsMod.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimWithRefsModClassDesc : public KelvaronsClassDesc {
public:
  RefAnimWithRefsModClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_WITH_REFS_MOD, L"RefAnimWithRefsMod", REFANIM_SUPER_CLASS_ID,
                           RefAnimWithRefsMod::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimWithRefsMod()); }
};

} // namespace

MSTR& RefAnimWithRefsMod::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_WITH_REFS_MOD); }

ClassDesc2* GetRefAnimWithRefsModDesc() {
  static RefAnimWithRefsModClassDesc desc;
  return &desc;
}
