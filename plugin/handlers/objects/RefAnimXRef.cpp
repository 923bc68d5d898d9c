#include "handlers/objects/RefAnimXRef.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimXRefClassDesc : public KelvaronsClassDesc {
public:
  RefAnimXRefClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_XREF, L"RefAnimXRef", REFANIM_SUPER_CLASS_ID,
                           RefAnimXRef::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimXRef()); }
};

} // namespace

MSTR& RefAnimXRef::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_XREF); }

ClassDesc2* GetRefAnimXRefDesc() {
  static RefAnimXRefClassDesc desc;
  return &desc;
}
