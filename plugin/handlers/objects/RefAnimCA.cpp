#include "handlers/objects/RefAnimCA.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimCAClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCAClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CA, L"RefAnimCA", REFANIM_SUPER_CLASS_ID,
                           RefAnimCA::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCA()); }
};

} // namespace

MSTR& RefAnimCA::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CA); }

ClassDesc2* GetRefAnimCADesc() {
  static RefAnimCAClassDesc desc;
  return &desc;
}
