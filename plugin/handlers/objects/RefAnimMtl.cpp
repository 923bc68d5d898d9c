#include "handlers/objects/RefAnimMtl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimMtlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimMtlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MTL, L"RefAnimMtl", REFANIM_SUPER_CLASS_ID,
                           RefAnimMtl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMtl()); }
};

} // namespace

MSTR& RefAnimMtl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_MTL); }

ClassDesc2* GetRefAnimMtlDesc() {
  static RefAnimMtlClassDesc desc;
  return &desc;
}
