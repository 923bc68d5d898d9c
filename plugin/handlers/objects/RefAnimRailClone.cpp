/*
 * Limits what counts as an edit of the followed object to the time its editor window is active,
 * and resets one parameter of the object after a scene save. Collect only arms the callback;
 * PostSaveProc disarms it and calls ReleaseExtraRefs, which does the reset.
 */
#include "handlers/objects/RefAnimRailClone.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "notify/Notify.h"
#include "params/IParamBlock2.h"
#include "util/HostWindows.h"
#include "util/OperationState.h"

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

RefAnimRailClone::~RefAnimRailClone() { UnRegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE); }

MSTR& RefAnimRailClone::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_RAIL_CLONE); }

ReferenceTarget* RefAnimRailClone::Clone(RemapDir& remap) {
  auto* copy = new RefAnimRailClone;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimRailClone::Collect(Animatable*) {
  // The base's Collect is not called, so an operation other than a pre-save does nothing here.
  if (GetOperationState() == PreSave) RegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE);
}

void RefAnimRailClone::ReleaseExtraRefs() {
  ReferenceTarget* anim = GetAnim();
  // Block index 3 needs at least four blocks, so a count of 3 already stops here.
  if (!anim || anim->NumParamBlocks() <= 3) return;
  IParamBlock2* block = anim->GetParamBlock(3);
  // A 0 stays 0, while 2 or -1 becomes 1.
  if (block && block->GetInt(0, 0) != 0) block->SetValue(0, 0, 1);
}

void RefAnimRailClone::MarkModified() {
  // The title must match exactly; with another window active the call is dropped and the record
  // stays as it was.
  if (GetActiveWindowTitle() == MSTR(L"Style Editor")) RefAnimWithRefs::MarkModified();
}

void RefAnimRailClone::PostSaveProc(void* param, NotifyInfo* info) {
  UnRegisterNotification(PostSaveProc, param, info ? info->intcode : NOTIFY_FILE_POST_SAVE);
  static_cast<RefAnimRailClone*>(param)->ReleaseExtraRefs();
}

ClassDesc2* GetRefAnimRailCloneDesc() {
  static RefAnimRailCloneClassDesc desc;
  return &desc;
}
