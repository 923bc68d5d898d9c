#include "handlers/objects/RefAnimWithRefs.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimWithRefsClassDesc : public KelvaronsClassDesc {
public:
  RefAnimWithRefsClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_WITH_REFS, L"RefAnimWithRefs", REFANIM_SUPER_CLASS_ID,
                           RefAnimWithRefs::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimWithRefs()); }
};

} // namespace

MSTR& RefAnimWithRefs::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_WITH_REFS); }

ClassDesc2* GetRefAnimWithRefsDesc() {
  static RefAnimWithRefsClassDesc desc;
  return &desc;
}
