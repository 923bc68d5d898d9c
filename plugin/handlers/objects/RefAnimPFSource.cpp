#include "handlers/objects/RefAnimPFSource.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimPFSourceClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPFSourceClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PF_SOURCE, L"RefAnimPFSource", REFANIM_SUPER_CLASS_ID,
                           RefAnimPFSource::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPFSource(1)); }
};

} // namespace

RefAnimPFSource::RefAnimPFSource(int sourceKind) : sourceKind(sourceKind) {}

int RefAnimPFSource::KindCode() { return sourceKind != 0 ? 0x30016 : 0x30017; }

MSTR& RefAnimPFSource::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PF_SOURCE); }

ClassDesc2* GetRefAnimPFSourceDesc() {
  static RefAnimPFSourceClassDesc desc;
  return &desc;
}
