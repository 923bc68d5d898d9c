#include "handlers/objects/RefAnimTextPlus.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimTextPlusClassDesc : public KelvaronsClassDesc {
public:
  RefAnimTextPlusClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_TEXT_PLUS, L"RefAnimTextPlus", REFANIM_SUPER_CLASS_ID,
                           RefAnimTextPlus::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimTextPlus()); }
};

} // namespace

MSTR& RefAnimTextPlus::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_TEXT_PLUS); }

ClassDesc2* GetRefAnimTextPlusDesc() {
  static RefAnimTextPlusClassDesc desc;
  return &desc;
}
