#include "handlers/objects/RefAnimPointObj.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimPointObjClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPointObjClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_POINT_OBJ, L"RefAnimPointObj", REFANIM_SUPER_CLASS_ID,
                           RefAnimPointObj::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPointObj()); }
};

} // namespace

MSTR& RefAnimPointObj::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_POINT_OBJ); }

ClassDesc2* GetRefAnimPointObjDesc() {
  static RefAnimPointObjClassDesc desc;
  return &desc;
}
