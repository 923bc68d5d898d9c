#include "handlers/rigs/RefAnimLocDep.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimLocDepClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLocDepClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LOC_DEP, L"RefAnimLocDep", REFANIM_SUPER_CLASS_ID,
                           RefAnimLocDep::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLocDep()); }
};

} // namespace

int RefAnimLocDep::KindCode() { return 0x3000C; }

MSTR& RefAnimLocDep::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LOC_DEP); }

ClassDesc2* GetRefAnimLocDepDesc() {
  static RefAnimLocDepClassDesc desc;
  return &desc;
}
