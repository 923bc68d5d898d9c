/*
 * Brings a locally edited modifier across a reload by parking it in a carrier, which the record
 * holds as reference 1 beside the modifier itself. Collect makes the carrier, and Override relinks
 * the modifier from it and then drops it. A carrier made for a pre-save lives until PostSaveProc
 * runs, while one made for a duplicate can be dropped through ReleaseExtraRefs, with the record
 * entered in the duplicated list.
 */
#include "handlers/objects/RefAnimPointMod.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "notify/Notify.h"
#include "objects/IDerivedObject.h"
#include "util/DuplicatedRecords.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimPointModClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPointModClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_POINT_MOD, L"RefAnimPointMod", REFANIM_SUPER_CLASS_ID,
                           RefAnimPointMod::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPointMod()); }
};

} // namespace

// The callback gets this record as a raw pointer, so a registration left behind would call into
// freed memory.
RefAnimPointMod::~RefAnimPointMod() { UnRegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE); }

MSTR& RefAnimPointMod::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_POINT_MOD); }

RefTargetHandle RefAnimPointMod::GetReference(int i) { return i < 1 ? RefAnim::GetReference(0) : carrier_; }

void RefAnimPointMod::SetReference(int i, RefTargetHandle rtarg) {
  // Goes through the point object's version so that binding also refreshes the NURBS flag.
  if (i <= 0) RefAnimPointObj::SetReference(0, rtarg);
  else carrier_ = rtarg;
}

BOOL RefAnimPointMod::IsRealDependency(ReferenceTarget* target) {
  if (target && target == GetAnim()) return IsModified() || TestFlag(LocDep);
  if (target && target == carrier_) return IsModified();
  return RefAnim::IsRealDependency(target);
}

ReferenceTarget* RefAnimPointMod::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPointMod;
  BaseClone(this, copy, remap);
  copy->ReplaceReference(1, carrier_ ? remap.CloneRef(carrier_) : nullptr);
  return copy;
}

void RefAnimPointMod::Collect(Animatable* root) {
  RefAnim::Collect(root);
  const OperationState state = GetOperationState();
  // A persistent reference's merged content is saved with the scene anyway.
  if (state == PreSave && IsPersistReference()) return;
  if (!IsModified()) return;
  ReplaceReference(1, MakeModifierCarrierEx(root));
  if (state == PreSave) RegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE);
  else if (state == Duplicating) GetDuplicatedRecordList().Append(this);
}

void RefAnimPointMod::Override(Animatable* root) {
  // The carrier is let go only after the relink, which still needs the modifier in it.
  RelinkModifier(root, dynamic_cast<IDerivedObject*>(carrier_), nullptr);
  ReplaceReference(1, nullptr);
}

void RefAnimPointMod::ReleaseExtraRefs() { ReplaceReference(1, nullptr); }

void RefAnimPointMod::PostSaveProc(void* param, NotifyInfo* info) {
  auto* record = static_cast<RefAnimPointMod*>(param);
  // Unregistering first makes the callback run once per registered save. Without an info the code
  // falls back to the one Collect registered.
  UnRegisterNotification(PostSaveProc, param, info ? info->intcode : NOTIFY_FILE_POST_SAVE);
  record->ReplaceReference(1, nullptr);
}

ClassDesc2* GetRefAnimPointModDesc() {
  static RefAnimPointModClassDesc desc;
  return &desc;
}
