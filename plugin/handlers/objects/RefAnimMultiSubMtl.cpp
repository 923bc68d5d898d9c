#include "handlers/objects/RefAnimMultiSubMtl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimMultiSubMtlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimMultiSubMtlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MULTI_SUB_MTL, L"RefAnimMultiSubMtl", REFANIM_SUPER_CLASS_ID,
                           RefAnimMultiSubMtl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMultiSubMtl()); }
};

} // namespace

MSTR& RefAnimMultiSubMtl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_MULTI_SUB_MTL); }

ClassDesc2* GetRefAnimMultiSubMtlDesc() {
  static RefAnimMultiSubMtlClassDesc desc;
  return &desc;
}
