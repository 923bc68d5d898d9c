#include "handlers/objects/RefAnimPRS.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimPRSClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPRSClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PRS, L"RefAnimPRS", REFANIM_SUPER_CLASS_ID,
                           RefAnimPRS::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPRS()); }
};

} // namespace

MSTR& RefAnimPRS::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PRS); }

ClassDesc2* GetRefAnimPRSDesc() {
  static RefAnimPRSClassDesc desc;
  return &desc;
}
