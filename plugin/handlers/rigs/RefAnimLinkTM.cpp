#include "handlers/rigs/RefAnimLinkTM.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimLinkTMClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLinkTMClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LINK_TM, L"RefAnimLinkTM", REFANIM_SUPER_CLASS_ID,
                           RefAnimLinkTM::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLinkTM()); }
};

} // namespace

MSTR& RefAnimLinkTM::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LINK_TM); }

ClassDesc2* GetRefAnimLinkTMDesc() {
  static RefAnimLinkTMClassDesc desc;
  return &desc;
}
