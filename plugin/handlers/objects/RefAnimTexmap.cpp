#include "handlers/objects/RefAnimTexmap.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimTexmapClassDesc : public KelvaronsClassDesc {
public:
  RefAnimTexmapClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_TEXMAP, L"RefAnimTexmap", REFANIM_SUPER_CLASS_ID,
                           RefAnimTexmap::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimTexmap()); }
};

} // namespace

MSTR& RefAnimTexmap::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_TEXMAP); }

ClassDesc2* GetRefAnimTexmapDesc() {
  static RefAnimTexmapClassDesc desc;
  return &desc;
}
