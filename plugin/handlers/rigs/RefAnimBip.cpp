#include "handlers/rigs/RefAnimBip.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimBipClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBipClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BIP, L"RefAnimBip", REFANIM_SUPER_CLASS_ID,
                           RefAnimBip::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBip()); }
};

} // namespace

MSTR& RefAnimBip::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BIP); }

ClassDesc2* GetRefAnimBipDesc() {
  static RefAnimBipClassDesc desc;
  return &desc;
}
