#include "handlers/objects/RefAnimMod.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "notify/Notify.h"
#include "objects/IDerivedObject.h"
#include "objects/ModContext.h"
#include "util/DuplicatedRecords.h"
#include "util/ModContextCopy.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimModClassDesc : public KelvaronsClassDesc {
public:
  RefAnimModClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MOD, L"RefAnimMod", REFANIM_SUPER_CLASS_ID,
                           RefAnimMod::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMod()); }
};

constexpr ULONG kTransformBytes = sizeof(Matrix3);
constexpr ULONG kBoxBytes = 6 * sizeof(float);

} // namespace

RefAnimMod::~RefAnimMod() {
  UnRegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE);
  delete keptModContext_;
}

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
  IOResult res = RefAnim::Save(isave);
  if (res != IO_OK || !keptModContext_) return res;
  // A kept ModContext always has both (AssignModContext and the loader make
  // them); the defaults stand in should one be missing.
  const Matrix3 tm = keptModContext_->tm ? *keptModContext_->tm : Matrix3(1);
  const Box3 box = keptModContext_->box ? *keptModContext_->box : Box3();
  const float corners[6] = {box.pmin.x, box.pmin.y, box.pmin.z, box.pmax.x, box.pmax.y, box.pmax.z};
  ULONG nb = 0;
  isave->BeginChunk(kModContextChunk);
  res = isave->Write(&tm, kTransformBytes, &nb);
  if (res == IO_OK) res = isave->Write(corners, kBoxBytes, &nb);
  isave->EndChunk();
  return res;
}

IOResult RefAnimMod::LoadChunk(ILoad* iload) {
  if (iload->CurChunkID() != kModContextChunk) return IO_OK;
  delete keptModContext_;
  keptModContext_ = new ModContext(new Matrix3(1), new Box3(), nullptr);
  ULONG nb = 0;
  IOResult res = iload->Read(keptModContext_->tm, kTransformBytes, &nb);
  if (res != IO_OK) return res;
  float corners[6] = {};
  res = iload->Read(corners, kBoxBytes, &nb);
  if (res == IO_OK) *keptModContext_->box = Box3({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
  return res;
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
  if (!source || !copy || source == copy) return;
  copy->ReplaceReference(1, source->carrier_ ? remap.CloneRef(source->carrier_) : nullptr);
  AssignModContext(source->keptModContext_, copy->keptModContext_);
}

void RefAnimMod::SetFlag(int mask, BOOL on, BOOL undoable) {
  if (mask == LocDep) return;
  RefAnim::SetFlag(mask, on, undoable);
}

BOOL RefAnimMod::IsExactKind() { return KindCode() == 0x30014; }

void RefAnimMod::Collect(Animatable* root) {
  RefAnim::Collect(root);
  const OperationState state = GetOperationState();
  // A persistent reference's merged content is saved with the scene anyway.
  if (state == PreSave && IsPersistReference()) return;
  if (!IsModified()) return;
  ModContext* found = nullptr;
  IDerivedObject* carrier = MakeModifierCarrier(root, found);
  if (!carrier) {
    DeleteReference(1);
    AssignModContext(found, keptModContext_);
    return;
  }
  delete keptModContext_;
  keptModContext_ = nullptr;
  ReplaceReference(1, carrier);
  if (state == PreSave) RegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE);
  else if (state == Duplicating) GetDuplicatedRecordList().Append(this);
}

void RefAnimMod::Override(Animatable* root) {
  RelinkModifier(root, dynamic_cast<IDerivedObject*>(carrier_), keptModContext_);
  if (carrier_) DeleteReference(1);
}

void RefAnimMod::ReleaseExtraRefs() { ReplaceReference(1, nullptr); }

void RefAnimMod::PostSaveProc(void* param, NotifyInfo* info) {
  auto* record = static_cast<RefAnimMod*>(param);
  UnRegisterNotification(PostSaveProc, param, info ? info->intcode : NOTIFY_FILE_POST_SAVE);
  record->ReplaceReference(1, nullptr);
}

ClassDesc2* GetRefAnimModDesc() {
  static RefAnimModClassDesc desc;
  return &desc;
}
