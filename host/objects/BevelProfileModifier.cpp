/*
 * Implements a modifier that keeps lists of floats in separate data objects, held as references
 * beside its parameter block. An edit enters through SetValues, which records undo and calls Put;
 * Put stores the list and tells the dependents, and undo and redo come back through Put. Saving
 * and loading of a list belong to the data object, while the modifier creates the objects, routes
 * their reference indices and clones them along with itself.
 */
#include "BevelProfileModifier.h"

#include "anim/StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "plugins/StandInClassDesc.h"
#include "undo/Hold.h"

namespace {

class BevelProfileClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new BevelProfileModifier(loading)); }
  const MCHAR* ClassName() override { return L"BevelProfile"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return BEVEL_PROFILE_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

BevelProfileClassDesc bevelDesc;
StandInClassDesc<BevelProfileData> bevelDataDesc(L"BevelProfileData", L"BevelProfileData", REF_TARGET_CLASS_ID,
                                                 BEVEL_PROFILE_DATA_CLASS_ID);
ParamBlockDesc2 bevelParams(0, L"BevelProfileParameters", 0, &bevelDesc, P_AUTO_CONSTRUCT, 0,
                            {
                                ParamDef(BevelProfileModifier::kAmount, L"amount", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(-1e6f, 1e6f),
                                ParamDef(BevelProfileModifier::kEditProfile, L"editProfile", TYPE_INT, 0).Default(0).Range(0, 1),
                            });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  // The && stops at the first failure: the data class is added only once the modifier class has
  // been accepted.
  return GetClassDirectory().AddClass(&bevelDesc, whyNot) && GetClassDirectory().AddClass(&bevelDataDesc, whyNot);
}();

// A data object's values are a count and floats: a count the chunk cannot
// hold is a damaged file.
constexpr std::size_t kMaxValueBytes = 1u << 24;

} // namespace

// ---- data objects

void BevelProfileData::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"BevelProfileData"); }

// Writes no undo record itself, which is why a replay can call it without recording the replay as
// a new change.
void BevelProfileData::Put(const std::vector<float>& values) {
  values_ = values;
  NotifyDependents(FOREVER, kBevelDataPart, REFMSG_CHANGE);
}

void BevelProfileData::SetValues(const std::vector<float>& values) {
  // An equal list causes neither an undo record nor a message. A list containing NaN never equals
  // itself, so setting it again counts as a change.
  if (values == values_) return;
  // The record takes both lists and must be made before Put, while values_ still holds the old
  // one.
  if (theHold.Holding())
    theHold.Put(new StateRestore<BevelProfileData, std::vector<float>>(
        this, values_, values, [](BevelProfileData& data, const std::vector<float>& v) { data.Put(v); },
        L"BevelProfileDataRestore"));
  Put(values);
}

ReferenceTarget* BevelProfileData::Clone(RemapDir& remap) {
  auto* copy = new BevelProfileData;
  copy->values_ = values_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult BevelProfileData::Save(ISave* isave) {
  ULONG nb = 0;
  isave->BeginChunk(kValuesChunk);
  // The chunk holds bare floats with no count, so {0, 1} takes 8 bytes. An empty list still gets
  // its chunk, with nothing in it, and so loads back as empty.
  IOResult res = values_.empty() ? IO_OK : isave->Write(values_.data(), static_cast<ULONG>(values_.size() * sizeof(float)), &nb);
  isave->EndChunk();
  return res;
}

IOResult BevelProfileData::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kValuesChunk) {
      const ULONG length = iload->CurChunkLength();
      // The number of floats comes from the chunk length: 8 bytes give two, 10 bytes are refused.
      // The limit of 16777216 bytes, or 4194304 floats, is checked before memory is allocated.
      if (length % sizeof(float) != 0 || length > kMaxValueBytes) return IO_ERROR;
      std::vector<float> values(length / sizeof(float));
      ULONG nb = 0;
      if (!values.empty() && (res = iload->Read(values.data(), length, &nb)) != IO_OK) return res;
      // Assigned only after a complete read, so a failed one leaves the earlier values. Loading
      // bypasses SetValues and thus neither records undo nor notifies. Chunks with other ids are
      // passed over by CloseChunk.
      values_ = std::move(values);
    }
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  // IO_END is how the loop normally finishes and counts as success; another result is an error
  // from OpenChunk.
  return res == IO_END ? IO_OK : res;
}

// ---- modifier

BevelProfileModifier::BevelProfileModifier(BOOL loading) {
  if (loading) return;
  bevelDesc.MakeAutoParamBlocks(this);
  for (int i = kProfileRef; i <= kSectionsRef; ++i) {
    // Each slot gets an object of its own, since a shared one would carry an edit of one list into
    // the others. The values are set before the modifier refers to the object, so that message
    // does not reach it.
    auto* data = new BevelProfileData;
    data->SetValues({0.0f, 1.0f});
    ReplaceReference(i, data);
  }
}

void BevelProfileModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"BevelProfile"); }

RefTargetHandle BevelProfileModifier::GetReference(int i) {
  if (i >= kProfileRef && i <= kSectionsRef) return data_[i - kProfileRef];
  return ParamBlockOwner<OSModifier>::GetReference(i);
}

void BevelProfileModifier::SetReference(int i, RefTargetHandle rtarg) {
  // Only stores the pointer; changes go through ReplaceReference, which also maintains the
  // dependency. The index range must match the one in GetReference.
  if (i >= kProfileRef && i <= kSectionsRef) data_[i - kProfileRef] = rtarg;
  else ParamBlockOwner<OSModifier>::SetReference(i, rtarg);
}

ReferenceTarget* BevelProfileModifier::Clone(RemapDir& remap) {
  auto* copy = new BevelProfileModifier(TRUE);
  CopyModifierState(copy);
  CloneBlockInto(copy, remap);
  // Empty slots stay empty in the copy. Cloning through remap lets data shared between items that
  // are cloned together stay shared.
  for (int i = kProfileRef; i <= kSectionsRef; ++i)
    if (ReferenceTarget* data = GetReference(i)) copy->ReplaceReference(i, remap.CloneRef(data));
  BaseClone(this, copy, remap);
  return copy;
}
