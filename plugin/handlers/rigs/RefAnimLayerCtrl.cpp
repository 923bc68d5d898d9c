#include "handlers/rigs/RefAnimLayerCtrl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimLayerCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLayerCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LAYER_CTRL, L"RefAnimLayerCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimLayerCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLayerCtrl()); }
};

} // namespace

MSTR& RefAnimLayerCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LAYER_CTRL); }

ClassDesc2* GetRefAnimLayerCtrlDesc() {
  static RefAnimLayerCtrlClassDesc desc;
  return &desc;
}
