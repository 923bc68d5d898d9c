#include "handlers/rigs/RefAnimLinkCtrl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimLinkCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLinkCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LINK_CTRL, L"RefAnimLinkCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimLinkCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLinkCtrl()); }
};

} // namespace

MSTR& RefAnimLinkCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LINK_CTRL); }

ClassDesc2* GetRefAnimLinkCtrlDesc() {
  static RefAnimLinkCtrlClassDesc desc;
  return &desc;
}
