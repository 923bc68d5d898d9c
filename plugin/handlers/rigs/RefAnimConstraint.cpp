#include "handlers/rigs/RefAnimConstraint.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimConstraintClassDesc : public KelvaronsClassDesc {
public:
  RefAnimConstraintClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CONSTRAINT, L"RefAnimConstraint", REFANIM_SUPER_CLASS_ID,
                           RefAnimConstraint::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimConstraint()); }
};

} // namespace

MSTR& RefAnimConstraint::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CONSTRAINT); }

ClassDesc2* GetRefAnimConstraintDesc() {
  static RefAnimConstraintClassDesc desc;
  return &desc;
}
