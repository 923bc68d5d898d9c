#include "handlers/rigs/RefAnimCATCtrl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimCATCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCATCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CAT_CTRL, L"RefAnimCATCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimCATCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCATCtrl()); }
};

} // namespace

MSTR& RefAnimCATCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CAT_CTRL); }

ClassDesc2* GetRefAnimCATCtrlDesc() {
  static RefAnimCATCtrlClassDesc desc;
  return &desc;
}
