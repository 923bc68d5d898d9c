/*
 * Detects local edits to a layer controller by comparing its live layers with a snapshot. Binding
 * reference 0 fills layers_ through CaptureLayers, and NotifyRefChanged later holds the controller
 * against that snapshot and raises Modified at the first difference. On re-apply, Override first
 * moves the kept controller's other users to a clone and re-binds the record to it, then hands
 * over to the base class.
 */
#include "handlers/rigs/RefAnimLayerCtrl.h"

#include "anim/ILayerControl.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "script/Listener.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimLayerCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimLayerCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LAYER_CTRL, L"RefAnimLayerCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimLayerCtrl::kClassID) {}
  // The pointer becomes an Animatable* before it turns into void*, so a caller casting the void*
  // back to Animatable* gets the right address. A failed allocation returns null.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimLayerCtrl()); }
};

ILayerControl* LayersOf(Animatable* anim) {
  return anim ? static_cast<ILayerControl*>(anim->GetInterface(LAYER_CONTROL_INTERFACE)) : nullptr;
}

// The classes whose references to the kept controller stay with it.
constexpr SClass_ID kKeepsItsReference = 0x900F;

} // namespace

void RefAnimLayerCtrl::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  if (i == 0 && rtarg) CaptureLayers();
}

void RefAnimLayerCtrl::CaptureLayers() {
  ILayerControl* layers = LayersOf(GetAnim());
  // A target without the layer interface leaves the previous capture in place.
  if (!layers) return;
  const int count = layers->GetLayerCount();
  layers_.clear();
  // Only the low byte of the mute and lock results counts: 0x100 reads as off, 0x101 as on. The
  // comparisons below mask the same way.
  for (int i = 0; i < count; ++i)
    layers_.push_back(CapturedLayer{layers->GetLayerName(i), (layers->GetLayerMute(i) & 0xFF) != 0,
                                    (layers->GetLayerLocked(i) & 0xFF) != 0});
}

bool RefAnimLayerCtrl::ChangedOnValueMessage(ILayerControl* layers) {
  // Comparing the counts first keeps the loop inside the live list: with 3 layers captured and 2
  // present, it returns before asking for layer 2.
  if (layers->GetLayerCount() != static_cast<int>(layers_.size())) return true;
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i)
    if (((layers->GetLayerMute(i) & 0xFF) != 0) != layers_[static_cast<std::size_t>(i)].mute) return true;
  return false;
}

// Names and locks are compared only for a structure message, mute switches only for a value
// message; the layer count is compared for both.
bool RefAnimLayerCtrl::ChangedOnStructureMessage(ILayerControl* layers) {
  if (layers->GetLayerCount() != static_cast<int>(layers_.size())) return true;
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i)
    if (layers->GetLayerName(i) != layers_[static_cast<std::size_t>(i)].name) return true;
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i)
    if (((layers->GetLayerLocked(i) & 0xFF) != 0) != layers_[static_cast<std::size_t>(i)].locked) return true;
  return false;
}

RefResult RefAnimLayerCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                             BOOL) {
  try {
    if (GetOperationState() != Idle || TestFlag(Replaced | Modified) || !hTarget || hTarget != GetAnim() ||
        IsHoldRestoring())
      return REF_STOP;
    ILayerControl* layers = LayersOf(hTarget);
    if (!layers) return REF_STOP;
    const bool changed = (message == REFMSG_CHANGE && ChangedOnValueMessage(layers)) ||
                         (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && ChangedOnStructureMessage(layers));
    if (changed) SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimLayerCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLayerCtrl;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimLayerCtrl::SwapInCopy() {
  ReferenceTarget* kept = GetAnim();
  ReferenceTarget* copy = CloneRefHierarchy(kept);
  // Without a clone, the kept controller and its users stay as they were. References 0 and 1 of a
  // clone remain as cloned.
  if (!copy) return;
  // The layers' own controllers are shared, not copied.
  for (int i = 2; i < kept->NumRefs() && i < copy->NumRefs(); ++i) copy->ReplaceReference(i, kept->GetReference(i));
  DependentIterator users(kept);
  while (ReferenceMaker* user = users.Next()) {
    if (user == this || user->SuperClassID() == kKeepsItsReference) continue;
    for (int i = 0; i < user->NumRefs(); ++i)
      if (user->GetReference(i) == kept && user->CanTransferReference(i)) user->ReplaceReference(i, copy);
  }
  // This record was skipped in the loop and moves last. The replacement passes through
  // SetReference, so layers_ is captured anew from the copy.
  ReplaceReference(0, copy);
}

void RefAnimLayerCtrl::Override(Animatable* root) {
  if (GetAnim()) SwapInCopy();
  RefAnim::Override(root);
}

void RefAnimLayerCtrl::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  the_listener->flush();
}

MSTR& RefAnimLayerCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LAYER_CTRL); }

ClassDesc2* GetRefAnimLayerCtrlDesc() {
  static RefAnimLayerCtrlClassDesc desc;
  return &desc;
}
