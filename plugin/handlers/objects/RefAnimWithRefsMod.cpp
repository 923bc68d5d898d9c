/*
 * Adds one slot, the carrier, behind the mirrored references and passes the slots below it to the
 * base. Collect gives the kept modifier this slot's index and the post-save callback, which
 * unregisters itself and empties the slot. Save and LoadChunk carry the kept ModContext in a chunk
 * of its own. Override relinks the kept modifier only while the record is Modified.
 */
#include "handlers/objects/RefAnimWithRefsMod.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "notify/Notify.h"

#include <new>

namespace {

class RefAnimWithRefsModClassDesc : public KelvaronsClassDesc {
public:
  RefAnimWithRefsModClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_WITH_REFS_MOD, L"RefAnimWithRefsMod", REFANIM_SUPER_CLASS_ID,
                           RefAnimWithRefsMod::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimWithRefsMod()); }
};

} // namespace

RefAnimWithRefsMod::~RefAnimWithRefsMod() { UnRegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE); }

MSTR& RefAnimWithRefsMod::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_WITH_REFS_MOD); }

int RefAnimWithRefsMod::NumRefs() { return RefAnimWithRefs::NumRefs() + 1; }

RefTargetHandle RefAnimWithRefsMod::GetReference(int i) {
  // With three mirrored targets CarrierIndex() is 4 and NumRefs() is 5: 0 is the tracked object, 1
  // to 3 the mirror, 4 the carrier. The carrier's index moves when the table's size changes.
  return i >= CarrierIndex() ? carrier_ : RefAnimWithRefs::GetReference(i);
}

void RefAnimWithRefsMod::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= CarrierIndex()) carrier_ = rtarg;
  else RefAnimWithRefs::SetReference(i, rtarg);
}

BOOL RefAnimWithRefsMod::IsRealDependency(ReferenceTarget* target) {
  // A target that is both carrier and tracked object is left to the base rule.
  if (target && target == carrier_ && target != GetAnim()) return IsModified();
  return RefAnimWithRefs::IsRealDependency(target);
}

IOResult RefAnimWithRefsMod::Save(ISave* isave) {
  const IOResult res = RefAnimWithRefs::Save(isave);
  return res != IO_OK ? res : kept_.Save(isave, kModContextChunk);
}

IOResult RefAnimWithRefsMod::LoadChunk(ILoad* iload) {
  return iload->CurChunkID() == kModContextChunk ? kept_.Load(iload) : IO_OK;
}

ReferenceTarget* RefAnimWithRefsMod::Clone(RemapDir& remap) {
  auto* copy = new RefAnimWithRefsMod;
  BaseClone(this, copy, remap);
  // The clone has no mirror: its carrier slot is right after reference 0.
  copy->ReplaceReference(copy->CarrierIndex(), carrier_ ? remap.CloneRef(carrier_) : nullptr);
  copy->kept_.CopyFrom(kept_);
  return copy;
}

BOOL RefAnimWithRefsMod::IsExactKind() { return KindCode() == 0x30015; }

void RefAnimWithRefsMod::Collect(Animatable* root) {
  RefAnimWithRefs::Collect(root);
  kept_.Collect(*this, root, CarrierIndex(), PostSaveProc);
}

void RefAnimWithRefsMod::Override(Animatable* root) {
  if (IsModified()) kept_.Relink(*this, root, CarrierIndex());
  else RefAnimWithRefs::Override(root);
}

void RefAnimWithRefsMod::ReleaseExtraRefs() { ReplaceReference(CarrierIndex(), nullptr); }

void RefAnimWithRefsMod::PostSaveProc(void* param, NotifyInfo* info) {
  auto* record = static_cast<RefAnimWithRefsMod*>(param);
  // Unregistering first makes the callback one-shot; a null info falls back to the code the
  // destructor uses.
  UnRegisterNotification(PostSaveProc, param, info ? info->intcode : NOTIFY_FILE_POST_SAVE);
  // The index is worked out now, since it depends on the mirror's present size.
  record->ReplaceReference(record->CarrierIndex(), nullptr);
}

ClassDesc2* GetRefAnimWithRefsModDesc() {
  static RefAnimWithRefsModClassDesc desc;
  return &desc;
}
