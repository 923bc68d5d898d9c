#include "handlers/objects/RefAnimPblock.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimPblockClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPblockClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PBLOCK, L"RefAnimPblock", REFANIM_SUPER_CLASS_ID,
                           RefAnimPblock::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPblock()); }
};

} // namespace

MSTR& RefAnimPblock::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PBLOCK); }

ClassDesc2* GetRefAnimPblockDesc() {
  static RefAnimPblockClassDesc desc;
  return &desc;
}
