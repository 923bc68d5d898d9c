#include "handlers/objects/RefAnimContainer.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimContainerClassDesc : public KelvaronsClassDesc {
public:
  RefAnimContainerClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CONTAINER, L"RefAnimContainer", REFANIM_SUPER_CLASS_ID,
                           RefAnimContainer::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimContainer()); }
};

} // namespace

MSTR& RefAnimContainer::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CONTAINER); }

ClassDesc2* GetRefAnimContainerDesc() {
  static RefAnimContainerClassDesc desc;
  return &desc;
}
