#include "handlers/objects/RefAnimText.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimTextClassDesc : public KelvaronsClassDesc {
public:
  RefAnimTextClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_TEXT, L"RefAnimText", REFANIM_SUPER_CLASS_ID,
                           RefAnimText::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimText()); }
};

} // namespace

MSTR& RefAnimText::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_TEXT); }

ClassDesc2* GetRefAnimTextDesc() {
  static RefAnimTextClassDesc desc;
  return &desc;
}
