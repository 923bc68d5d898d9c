#include "handlers/objects/RefAnimIndepRefs.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimIndepRefsClassDesc : public KelvaronsClassDesc {
public:
  RefAnimIndepRefsClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_INDEP_REFS, L"RefAnimIndepRefs", REFANIM_SUPER_CLASS_ID,
                           RefAnimIndepRefs::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimIndepRefs()); }
};

} // namespace

MSTR& RefAnimIndepRefs::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_INDEP_REFS); }

ClassDesc2* GetRefAnimIndepRefsDesc() {
  static RefAnimIndepRefsClassDesc desc;
  return &desc;
}
