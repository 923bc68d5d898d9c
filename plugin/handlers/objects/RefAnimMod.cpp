/*
 * Adds to the base record a second reference, the carrier, and a KeptModifier that does the
 * keeping and relinking. Collect hands it the record, the carrier's index 1 and PostSaveProc;
 * Override asks it to put the modifier back. The carrier is held only for a while: PostSaveProc
 * and ReleaseExtraRefs drop it by setting reference 1 to null.
 */
#include "handlers/objects/RefAnimMod.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "notify/Notify.h"

#include <new>

namespace {

class RefAnimModClassDesc : public KelvaronsClassDesc {
public:
  RefAnimModClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MOD, L"RefAnimMod", REFANIM_SUPER_CLASS_ID,
                           RefAnimMod::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMod()); }
};

} // namespace

RefAnimMod::~RefAnimMod() { UnRegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE); }

MSTR& RefAnimMod::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_MOD); }

RefTargetHandle RefAnimMod::GetReference(int i) { return i < 1 ? RefAnim::GetReference(0) : carrier_; }

void RefAnimMod::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(0, rtarg);
  else carrier_ = rtarg;
}

BOOL RefAnimMod::IsRealDependency(ReferenceTarget* target) {
  if (target && target == GetAnim()) return IsModified() || TestFlag(LocDep);
  if (target && target == carrier_) return IsModified();
  return RefAnim::IsRealDependency(target);
}

IOResult RefAnimMod::Save(ISave* isave) {
  const IOResult res = RefAnim::Save(isave);
  return res != IO_OK ? res : kept_.Save(isave, kModContextChunk);
}

// Other chunk ids are answered with IO_OK and left unread.
IOResult RefAnimMod::LoadChunk(ILoad* iload) {
  return iload->CurChunkID() == kModContextChunk ? kept_.Load(iload) : IO_OK;
}

ReferenceTarget* RefAnimMod::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMod;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimMod::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  RefAnim::BaseClone(from, to, remap);
  auto* source = dynamic_cast<RefAnimMod*>(from);
  auto* copy = dynamic_cast<RefAnimMod*>(to);
  // A copy onto itself, or between other kinds, stops after the base part, before the carrier is
  // touched.
  if (!source || !copy || source == copy) return;
  copy->ReplaceReference(1, source->carrier_ ? remap.CloneRef(source->carrier_) : nullptr);
  copy->kept_.CopyFrom(source->kept_);
}

void RefAnimMod::SetFlag(int mask, BOOL on, BOOL undoable) {
  // The test is for equality: a mask that combines LocDep with another bit still goes to the base
  // as it is.
  if (mask == LocDep) return;
  RefAnim::SetFlag(mask, on, undoable);
}

BOOL RefAnimMod::IsExactKind() { return KindCode() == 0x30014; }

void RefAnimMod::Collect(Animatable* root) {
  RefAnim::Collect(root);
  kept_.Collect(*this, root, 1, PostSaveProc);
}

void RefAnimMod::Override(Animatable* root) { kept_.Relink(*this, root, 1); }

void RefAnimMod::ReleaseExtraRefs() { ReplaceReference(1, nullptr); }

void RefAnimMod::PostSaveProc(void* param, NotifyInfo* info) {
  auto* record = static_cast<RefAnimMod*>(param);
  // The registration goes first, matched by the same procedure, record and event code, so this
  // runs once. A null info falls back to the post-save code, as used in the destructor.
  UnRegisterNotification(PostSaveProc, param, info ? info->intcode : NOTIFY_FILE_POST_SAVE);
  record->ReplaceReference(1, nullptr);
}

ClassDesc2* GetRefAnimModDesc() {
  static RefAnimModClassDesc desc;
  return &desc;
}
