#include "handlers/objects/RefAnimRailClone.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimRailCloneClassDesc : public KelvaronsClassDesc {
public:
  RefAnimRailCloneClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_RAIL_CLONE, L"RefAnimRailClone", REFANIM_SUPER_CLASS_ID,
                           RefAnimRailClone::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimRailClone()); }
};

} // namespace

MSTR& RefAnimRailClone::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_RAIL_CLONE); }

ClassDesc2* GetRefAnimRailCloneDesc() {
  static RefAnimRailCloneClassDesc desc;
  return &desc;
}
