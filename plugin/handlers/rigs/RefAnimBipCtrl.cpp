#include "handlers/rigs/RefAnimBipCtrl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimBipCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBipCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BIP_CTRL, L"RefAnimBipCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimBipCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBipCtrl()); }
};

} // namespace

MSTR& RefAnimBipCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BIP_CTRL); }

ClassDesc2* GetRefAnimBipCtrlDesc() {
  static RefAnimBipCtrlClassDesc desc;
  return &desc;
}
