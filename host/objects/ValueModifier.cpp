/*
 * Implements four modifier classes with one body of code: the Kind selects name, class ID and
 * superclass through InfoOf and decides whether weights can be set. The value sits in the modifier
 * itself, the weights in the ModContext of a stack entry. Both setters keep the same order: put an
 * undo record while the old state still exists, make the change, then notify the dependents. The
 * records swap their stored state with the live one, so one function serves undo and redo. Save
 * and LoadOwnChunk handle the value, SaveLocalData and LoadLocalData the weights.
 */
#include "ValueModifier.h"

#include "IDerivedObject.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <utility>

namespace {

constexpr USHORT kValueChunk = 0x0100;   // float: the value
constexpr USHORT kWeightsChunk = 0x0110; // u32 count, then count floats: the local data
constexpr ULONG kWeightBytes = sizeof(float);
// What a value or weights change tells the dependents: the geometry changed.
constexpr PartID kGeometryPart = 2;

// Changed only by the constructor and destructor of PointWeightsData. Copying is deleted there and
// Clone uses the same constructor, so clones are counted too.
int liveWeights = 0;

struct KindInfo {
  const MCHAR* name;
  Class_ID cid;
  SClass_ID sclass;
};

// PointEdit leaves the switch for the final return, which gives the function a result on every
// path. A new Kind needs a case of its own, or it would take on the identity of Point Edit.
KindInfo InfoOf(ValueModifier::Kind kind) {
  switch (kind) {
  case ValueModifier::Kind::Value: return {L"Value", VALUE_MODIFIER_CLASS_ID, OSM_CLASS_ID};
  case ValueModifier::Kind::PlainValue: return {L"Plain Value", PLAIN_VALUE_MODIFIER_CLASS_ID, OSM_CLASS_ID};
  case ValueModifier::Kind::WorldValue: return {L"World Value", WORLD_VALUE_MODIFIER_CLASS_ID, WSM_CLASS_ID};
  case ValueModifier::Kind::PointEdit: break;
  }
  return {L"Point Edit", POINT_EDIT_MODIFIER_CLASS_ID, OSM_CLASS_ID};
}

class ValueModifierClassDesc : public ClassDesc2 {
public:
  explicit ValueModifierClassDesc(ValueModifier::Kind kind) : kind_(kind), info_(InfoOf(kind)) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new ValueModifier(kind_)); }
  const MCHAR* ClassName() override { return info_.name; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return info_.sclass; }
  Class_ID ClassID() override { return info_.cid; }
  const MCHAR* Category() override { return L"Host"; }

private:
  ValueModifier::Kind kind_;
  KindInfo info_;
};

[[maybe_unused]] const bool kRegistered = [] {
  // Static, because the directory is handed the addresses of these descriptors and they have to
  // outlive the lambda.
  static ValueModifierClassDesc descs[] = {
      ValueModifierClassDesc(ValueModifier::Kind::Value), ValueModifierClassDesc(ValueModifier::Kind::PlainValue),
      ValueModifierClassDesc(ValueModifier::Kind::WorldValue), ValueModifierClassDesc(ValueModifier::Kind::PointEdit)};
  bool all = true;
  for (ValueModifierClassDesc& desc : descs) {
    std::wstring whyNot;
    // AddClass stands to the left of &&, so one refused class does not keep the later ones from
    // being registered.
    all = GetClassDirectory().AddClass(&desc, whyNot) && all;
  }
  return all;
}();

} // namespace

PointWeightsData::PointWeightsData(std::vector<float> w) : weights(std::move(w)) { ++liveWeights; }

PointWeightsData::~PointWeightsData() { --liveWeights; }

int PointWeightsData::LiveCount() { return liveWeights; }

// A value change, put back by handle so that a record outliving its modifier
// does nothing.
class ValueRestore : public RestoreObj {
public:
  // Reads the value at construction, so the record has to be made before the new value is stored.
  explicit ValueRestore(ValueModifier* mod) : mod_(Animatable::GetHandleByAnim(mod)), value_(mod->value_) {}
  void Restore(int /*isUndo*/) override { Swap(); }
  void Redo() override { Swap(); }
  MSTR Description() override { return MSTR(L"Modifier value"); }

private:
  void Swap() {
    auto* mod = dynamic_cast<ValueModifier*>(Animatable::GetAnimByHandle(mod_));
    if (!mod) return;
    // When SetValue goes from 1 to 5, the record holds 1. Undo leaves 1 live and 5 in the record,
    // and redo swaps them back. The field is written directly, since SetValue could put a further
    // undo record.
    std::swap(mod->value_, value_);
    mod->NotifyChanged();
  }
  AnimHandle mod_;
  float value_;
};

// A change of one stack entry's weights, put back by handles; the entry is
// found again by its modifier, since the stack may have changed around it.
class WeightsRestore : public RestoreObj {
public:
  // had_ keeps "no local data" apart from an empty list, so undoing the first SetWeightsIn removes
  // the data again instead of leaving an empty object behind.
  WeightsRestore(ValueModifier* mod, IDerivedObject* stack, PointWeightsData* old)
      : mod_(Animatable::GetHandleByAnim(mod)), stack_(Animatable::GetHandleByAnim(stack)),
        had_(old != nullptr), weights_(old ? old->weights : std::vector<float>{}) {}
  void Restore(int /*isUndo*/) override { Swap(); }
  void Redo() override { Swap(); }
  MSTR Description() override { return MSTR(L"Modifier weights"); }

private:
  void Swap() {
    auto* mod = dynamic_cast<ValueModifier*>(Animatable::GetAnimByHandle(mod_));
    auto* stack = dynamic_cast<IDerivedObject*>(Animatable::GetAnimByHandle(stack_));
    if (!mod || !stack) return;
    for (int i = 0; i < stack->NumModifiers(); ++i) {
      if (stack->GetModifier(i) != mod) continue;
      ModContext* mc = stack->GetModContext(i);
      if (!mc) return;
      auto* current = dynamic_cast<PointWeightsData*>(mc->localData);
      const bool had = current != nullptr;
      // The live weights are copied out before DeleteThis ends their owner. They become the stored
      // state for the opposite step, once weights_ has been moved into the new data.
      std::vector<float> weights = current ? current->weights : std::vector<float>{};
      if (mc->localData) mc->localData->DeleteThis();
      mc->localData = had_ ? new PointWeightsData(std::move(weights_)) : nullptr;
      had_ = had;
      weights_ = std::move(weights);
      mod->NotifyChanged();
      return;
    }
  }
  AnimHandle mod_;
  AnimHandle stack_;
  bool had_;
  std::vector<float> weights_;
};

ValueModifier::ValueModifier(Kind kind) : kind_(kind) {}

void ValueModifier::SetValue(float value) {
  // An unchanged value leaves neither an undo record nor a message.
  if (value == value_) return;
  if (theHold.Holding()) theHold.Put(new ValueRestore(this));
  value_ = value;
  NotifyChanged();
}

// Null also covers a null stack and local data of another type. The pointer is only good until the
// weights are next replaced, undone or redone, since each of these deletes the object; fetch it
// anew afterwards.
PointWeightsData* ValueModifier::WeightsIn(IDerivedObject* stack, int index) {
  ModContext* mc = stack ? stack->GetModContext(index) : nullptr;
  return mc ? dynamic_cast<PointWeightsData*>(mc->localData) : nullptr;
}

BOOL ValueModifier::SetWeightsIn(IDerivedObject* stack, int index, std::vector<float> weights) {
  if (!KeepsLocalData() || !stack || stack->GetModifier(index) != this) return FALSE;
  ModContext* mc = stack->GetModContext(index);
  if (!mc) return FALSE;
  PointWeightsData* old = dynamic_cast<PointWeightsData*>(mc->localData);
  // The record copies the old weights, so it must be built before the DeleteThis below.
  if (theHold.Holding()) theHold.Put(new WeightsRestore(this, stack, old));
  if (mc->localData) mc->localData->DeleteThis();
  mc->localData = weights.empty() ? nullptr : new PointWeightsData(std::move(weights));
  NotifyChanged();
  return TRUE;
}

void ValueModifier::NotifyChanged() { NotifyDependents(FOREVER, kGeometryPart, REFMSG_CHANGE); }

Class_ID ValueModifier::ClassID() { return InfoOf(kind_).cid; }

SClass_ID ValueModifier::SuperClassID() { return InfoOf(kind_).sclass; }

void ValueModifier::GetClassName(MSTR& s, bool /*localized*/) { s = InfoOf(kind_).name; }

// Writes the value straight into the copy, which avoids an undo record and a message. The weights
// are not touched here, because they belong to the stack entry and not to the modifier.
ReferenceTarget* ValueModifier::Clone(RemapDir& remap) {
  auto* copy = new ValueModifier(kind_);
  copy->value_ = value_;
  CopyModifierState(copy);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ValueModifier::Save(ISave* isave) {
  IOResult res = Modifier::Save(isave);
  if (res != IO_OK) return res;
  ULONG nb = 0;
  isave->BeginChunk(kValueChunk);
  res = isave->Write(&value_, sizeof value_, &nb);
  isave->EndChunk();
  return res;
}

IOResult ValueModifier::LoadOwnChunk(ILoad* iload) {
  if (iload->CurChunkID() != kValueChunk) return IO_OK;
  ULONG nb = 0;
  return iload->Read(&value_, sizeof value_, &nb);
}

// The count goes ahead of the floats so that the loader can size its vector: three weights give a
// 4-byte count and 12 bytes of data. Without PointWeightsData no chunk is written.
IOResult ValueModifier::SaveLocalData(ISave* isave, LocalModData* ld) {
  auto* data = dynamic_cast<PointWeightsData*>(ld);
  if (!data) return IO_OK;
  const auto count = static_cast<DWORD>(data->weights.size());
  ULONG nb = 0;
  isave->BeginChunk(kWeightsChunk);
  IOResult res = isave->Write(&count, sizeof count, &nb);
  if (res == IO_OK && count > 0) res = isave->Write(data->weights.data(), count * kWeightBytes, &nb);
  isave->EndChunk();
  return res;
}

// Reads chunks until IO_END, which is reported as success; chunks with other IDs are closed
// unread. The count is checked against the chunk's length: of 16 bytes, 12 remain after the count,
// so a count of 3 passes and 4 is refused.
IOResult ValueModifier::LoadLocalData(ILoad* iload, LocalModData** pld) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kWeightsChunk) {
      DWORD count = 0;
      ULONG nb = 0;
      res = iload->Read(&count, sizeof count, &nb);
      // A count the chunk could not hold is refused before allocating.
      if (res == IO_OK && (iload->CurChunkLength() - sizeof count) / kWeightBytes < count) res = IO_ERROR;
      if (res != IO_OK) return res;
      std::vector<float> weights(count);
      if (count > 0) res = iload->Read(weights.data(), count * kWeightBytes, &nb);
      if (res != IO_OK) return res;
      // Existing data is replaced only after the whole list has been read, so a failed read leaves
      // *pld as it was.
      if (*pld) (*pld)->DeleteThis();
      *pld = new PointWeightsData(std::move(weights));
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
