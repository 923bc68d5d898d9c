#include "handlers/objects/RefAnimPFTest.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimPFTestClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPFTestClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PF_TEST, L"RefAnimPFTest", REFANIM_SUPER_CLASS_ID,
                           RefAnimPFTest::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPFTest()); }
};

} // namespace

MSTR& RefAnimPFTest::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PF_TEST); }

ClassDesc2* GetRefAnimPFTestDesc() {
  static RefAnimPFTestClassDesc desc;
  return &desc;
}
