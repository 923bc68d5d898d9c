#include "handlers/rigs/RefAnimCAT.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimCATClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCATClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CAT, L"RefAnimCAT", REFANIM_SUPER_CLASS_ID,
                           RefAnimCAT::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCAT()); }
};

} // namespace

MSTR& RefAnimCAT::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CAT); }

ClassDesc2* GetRefAnimCATDesc() {
  static RefAnimCATClassDesc desc;
  return &desc;
}
