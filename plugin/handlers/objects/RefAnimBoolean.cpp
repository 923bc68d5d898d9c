#include "handlers/objects/RefAnimBoolean.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimBooleanClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBooleanClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BOOLEAN, L"RefAnimBoolean", REFANIM_SUPER_CLASS_ID,
                           RefAnimBoolean::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBoolean()); }
};

} // namespace

MSTR& RefAnimBoolean::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BOOLEAN); }

ClassDesc2* GetRefAnimBooleanDesc() {
  static RefAnimBooleanClassDesc desc;
  return &desc;
}
