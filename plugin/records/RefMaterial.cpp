#include "records/RefMaterial.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefMaterialClassDesc : public KelvaronsClassDesc {
public:
  RefMaterialClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFMATERIAL, L"RefMaterial", REFRECORD_SUPER_CLASS_ID, REFMATERIAL_CLASS_ID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefMaterial); }
};

} // namespace

ClassDesc2* GetRefMaterialDesc() {
  static RefMaterialClassDesc desc;
  return &desc;
}
