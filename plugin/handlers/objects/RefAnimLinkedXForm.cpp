#include "handlers/objects/RefAnimLinkedXForm.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimLinkedXFormClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLinkedXFormClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LINKED_XFORM, L"RefAnimLinkedXForm", REFANIM_SUPER_CLASS_ID,
                           RefAnimLinkedXForm::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLinkedXForm()); }
};

} // namespace

MSTR& RefAnimLinkedXForm::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LINKED_XFORM); }

ClassDesc2* GetRefAnimLinkedXFormDesc() {
  static RefAnimLinkedXFormClassDesc desc;
  return &desc;
}
