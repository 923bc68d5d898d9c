#include "handlers/objects/RefAnimMorpher.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimMorpherClassDesc : public KelvaronsClassDesc {
public:
  RefAnimMorpherClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MORPHER, L"RefAnimMorpher", REFANIM_SUPER_CLASS_ID,
                           RefAnimMorpher::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMorpher()); }
};

} // namespace

MSTR& RefAnimMorpher::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_MORPHER); }

ClassDesc2* GetRefAnimMorpherDesc() {
  static RefAnimMorpherClassDesc desc;
  return &desc;
}
