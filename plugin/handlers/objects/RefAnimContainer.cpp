/*
 * Marks a container record on the first user change and wraps the base record's unload and
 * re-apply in calls to the container's interface. ContainerStepA runs on the followed container
 * while unloading and on the fresh one before the base Override; ContainerStepB runs last, on
 * whichever container the record then follows.
 */
#include "handlers/objects/RefAnimContainer.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "objects/IContainerObject.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimContainerClassDesc : public KelvaronsClassDesc {
public:
  RefAnimContainerClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CONTAINER, L"RefAnimContainer", REFANIM_SUPER_CLASS_ID,
                           RefAnimContainer::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimContainer()); }
};

IContainerObject* ContainerOf(Animatable* anim) {
  // Null for a null object or one without the container interface; callers test for it.
  return anim ? dynamic_cast<IContainerObject*>(anim->GetInterface(IID_CONTAINER)) : nullptr;
}

} // namespace

MSTR& RefAnimContainer::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CONTAINER); }

RefResult RefAnimContainer::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                             BOOL) {
  try {
    // Once Replaced or Modified there is nothing more to learn, so later changes add no further
    // undo records.
    if (message == REFMSG_CHANGE && hTarget && hTarget == GetAnim() && GetOperationState() == Idle &&
        !IsHoldRestoring() && !TestFlag(Replaced | Modified))
      SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimContainer::Clone(RemapDir& remap) {
  auto* copy = new RefAnimContainer;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimContainer::Collect(Animatable* root) {
  RefAnim::Collect(root);
  // Collect also does its base work in other states, but the container is only touched during an
  // unload.
  if (GetOperationState() != Unloading) return;
  if (IContainerObject* container = ContainerOf(GetAnim())) container->ContainerStepA();
}

void RefAnimContainer::Override(Animatable* root) {
  if (!GetAnim()) return;
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // If the path leads elsewhere, the base Override is skipped as well.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->ClassID() != CONTAINER_CLASS_ID)
    return;
  if (IContainerObject* fresh = ContainerOf(found)) fresh->ContainerStepA();
  RefAnim::Override(root);
  // Asked again because the base Override may have changed what the record follows.
  IContainerObject* tracked = ContainerOf(GetAnim());
  if (tracked && tracked->ContainerIsReady()) tracked->ContainerStepB();
}

ClassDesc2* GetRefAnimContainerDesc() {
  static RefAnimContainerClassDesc desc;
  return &desc;
}
