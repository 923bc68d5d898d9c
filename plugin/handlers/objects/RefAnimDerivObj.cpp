#include "handlers/objects/RefAnimDerivObj.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimDerivObjClassDesc : public KelvaronsClassDesc {
public:
  RefAnimDerivObjClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_DERIV_OBJ, L"RefAnimDerivObj", REFANIM_SUPER_CLASS_ID,
                           RefAnimDerivObj::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimDerivObj()); }
};

} // namespace

MSTR& RefAnimDerivObj::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_DERIV_OBJ); }

ClassDesc2* GetRefAnimDerivObjDesc() {
  static RefAnimDerivObjClassDesc desc;
  return &desc;
}
