#include "handlers/rigs/RefAnimListCtrl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimListCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimListCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LIST_CTRL, L"RefAnimListCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimListCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimListCtrl()); }
};

} // namespace

MSTR& RefAnimListCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LIST_CTRL); }

ClassDesc2* GetRefAnimListCtrlDesc() {
  static RefAnimListCtrlClassDesc desc;
  return &desc;
}
