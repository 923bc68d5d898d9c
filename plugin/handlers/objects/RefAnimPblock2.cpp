#include "handlers/objects/RefAnimPblock2.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimPblock2ClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPblock2ClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PBLOCK2, L"RefAnimPblock2", REFANIM_SUPER_CLASS_ID,
                           RefAnimPblock2::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPblock2(0)); }
};

} // namespace

RefAnimPblock2::RefAnimPblock2(BYTE mode) : TabResizeOverride(mode) {}

int RefAnimPblock2::KindCode() {
  switch (TabResizeOverride) {
  case 0: return HoldOnOverride != 0 ? 0x30036 : 0x230004;
  case 1: return 0x230029;
  case 2: return 0x23002A;
  default: return 0x230004;
  }
}

MSTR& RefAnimPblock2::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PBLOCK2); }

ClassDesc2* GetRefAnimPblock2Desc() {
  static RefAnimPblock2ClassDesc desc;
  return &desc;
}
