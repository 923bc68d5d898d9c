#include "handlers/objects/KeptModifier.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "notify/Notify.h"
#include "objects/IDerivedObject.h"
#include "objects/ModContext.h"
#include "records/RefAnim.h"
#include "util/DuplicatedRecords.h"
#include "util/ModContextCopy.h"
#include "util/OperationState.h"

namespace {

constexpr ULONG kTransformBytes = sizeof(Matrix3);
constexpr ULONG kBoxBytes = 6 * sizeof(float);

} // namespace

KeptModifier::~KeptModifier() { delete modContext_; }

void KeptModifier::Collect(RefAnim& record, Animatable* root, int carrierIndex, PostSaveProc postSave) {
  // Asked first: nearly every merged modifier is unmodified, and the
  // reference's persistence, which a save asks for, is reached through the
  // owner and its helper.
  if (!record.IsModified()) return;
  const OperationState state = GetOperationState();
  // A persistent reference's merged content is saved with the scene anyway.
  if (state == PreSave && record.IsPersistReference()) return;
  ModContext* found = nullptr;
  IDerivedObject* carrier = record.MakeModifierCarrier(root, found);
  if (!carrier) {
    record.DeleteReference(carrierIndex);
    AssignModContext(found, modContext_);
    return;
  }
  delete modContext_;
  modContext_ = nullptr;
  record.ReplaceReference(carrierIndex, carrier);
  if (state == PreSave) RegisterNotification(postSave, &record, NOTIFY_FILE_POST_SAVE);
  else if (state == Duplicating) GetDuplicatedRecordList().Append(&record);
}

void KeptModifier::Relink(RefAnim& record, Animatable* root, int carrierIndex) {
  ReferenceTarget* carrier = record.GetReference(carrierIndex);
  record.RelinkModifier(root, dynamic_cast<IDerivedObject*>(carrier), modContext_);
  if (carrier) record.DeleteReference(carrierIndex);
}

IOResult KeptModifier::Save(ISave* isave, USHORT id) const {
  if (!modContext_) return IO_OK;
  // A kept ModContext always has both (AssignModContext and the loader make
  // them); the defaults stand in should one be missing.
  const Matrix3 tm = modContext_->tm ? *modContext_->tm : Matrix3(1);
  const Box3 box = modContext_->box ? *modContext_->box : Box3();
  const float corners[6] = {box.pmin.x, box.pmin.y, box.pmin.z, box.pmax.x, box.pmax.y, box.pmax.z};
  ULONG nb = 0;
  isave->BeginChunk(id);
  IOResult res = isave->Write(&tm, kTransformBytes, &nb);
  if (res == IO_OK) res = isave->Write(corners, kBoxBytes, &nb);
  isave->EndChunk();
  return res;
}

IOResult KeptModifier::Load(ILoad* iload) {
  delete modContext_;
  modContext_ = new ModContext(new Matrix3(1), new Box3(), nullptr);
  ULONG nb = 0;
  IOResult res = iload->Read(modContext_->tm, kTransformBytes, &nb);
  if (res != IO_OK) return res;
  float corners[6] = {};
  res = iload->Read(corners, kBoxBytes, &nb);
  if (res == IO_OK) *modContext_->box = Box3({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
  return res;
}

void KeptModifier::CopyFrom(const KeptModifier& source) { AssignModContext(source.modContext_, modContext_); }
