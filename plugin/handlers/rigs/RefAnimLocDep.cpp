/*
 * Keeps a record bound to its animatable while learning nothing from it: notifications stop here,
 * and Override looks the path up again and swaps the binding.
 */
#include "handlers/rigs/RefAnimLocDep.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimLocDepClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLocDepClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LOC_DEP, L"RefAnimLocDep", REFANIM_SUPER_CLASS_ID,
                           RefAnimLocDep::kClassID) {}
  // A failed allocation gives null instead of an exception; the cast makes the void pointer carry
  // the Animatable base's address.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLocDep()); }
};

} // namespace

RefResult RefAnimLocDep::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_STOP;
}

ReferenceTarget* RefAnimLocDep::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLocDep;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimLocDep::Override(Animatable* root) {
  if (!GetAnim()) return;
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // Both lookup checks come before SetAnim, so a failure leaves binding and number path untouched
  // together.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used)) return;
  ReferenceTarget* fresh = AsRefTarget(found);
  if (!fresh) return;
  SetAnim(fresh);
  SetPathByNumber(used, FALSE);
}

BOOL RefAnimLocDep::IsExactKind() { return KindCode() == kKindCode; }

int RefAnimLocDep::KindCode() { return kKindCode; }

MSTR& RefAnimLocDep::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LOC_DEP); }

ClassDesc2* GetRefAnimLocDepDesc() {
  // Built on the first call; later calls return the same pointer.
  static RefAnimLocDepClassDesc desc;
  return &desc;
}
