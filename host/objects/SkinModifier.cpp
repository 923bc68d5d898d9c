/*
 * Keeps a skin's bone list and each skinned node's point weights, with undo and scene-file
 * support. Bones are references of the modifier, while weights hang on the ModContext of the stack
 * entry that FindEntry locates for a node. SetBones and SetPoints share one order: record the old
 * state if the hold is on, replace the data, then notify. The two restore objects keep handles
 * instead of pointers and swap the recorded state with the current one, so the same step serves
 * undo and redo. Weights name bones by position, which is why cloning and saving keep the list's
 * order and empty entries.
 */
#include "SkinModifier.h"

#include "IDerivedObject.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "undo/Hold.h"

#include <optional>
#include <utility>

namespace {

constexpr USHORT kBonesChunk = 0x0100;  // per bone an int32, its place in the list
constexpr USHORT kPointsChunk = 0x0120; // u32 points; per point u32 n, n x (int32 bone, float weight)
constexpr PartID kGeometryPart = 2;
constexpr ULONG kCountBytes = sizeof(DWORD);
// Bytes that one bone and weight pair takes in the points chunk: 4 + 4 = 8. ReadPoints uses it to
// bound the counts it reads.
constexpr ULONG kWeightBytes = sizeof(int) + sizeof(float);

class SkinModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The caller gets a bare void pointer, and SkinModifier has several bases, so the cast fixes
  // which base address is handed over.
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new SkinModifier()); }
  const MCHAR* ClassName() override { return L"Skin"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return SKIN_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Must stay above kRegistered: objects in one source file are constructed in order, and the
// registration passes this one's address.
SkinModifierClassDesc skinDesc;

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&skinDesc, whyNot);
}();

// Suspends the undo hold for a scope; the destructor resumes it on every way out, keeping the
// calls paired.
class HoldSuspended {
public:
  HoldSuspended() { theHold.Suspend(); }
  ~HoldSuspended() { theHold.Resume(); }
  HoldSuspended(const HoldSuspended&) = delete;
  HoldSuspended& operator=(const HoldSuspended&) = delete;
};

std::vector<AnimHandle> HandlesOf(const std::vector<INode*>& nodes) {
  std::vector<AnimHandle> handles;
  for (INode* node : nodes) handles.push_back(Animatable::GetHandleByAnim(node));
  return handles;
}

} // namespace

int SkinPointsData::GetNumAssignedBones(int vertex) {
  // A vertex out of range counts as having no bones, so the two getters below, which test k
  // against this count, reject a bad vertex as well as a bad k. With two bones assigned, k may be
  // 0 or 1.
  return vertex >= 0 && vertex < GetNumPoints() ? static_cast<int>(points[static_cast<std::size_t>(vertex)].size()) : 0;
}

int SkinPointsData::GetAssignedBone(int vertex, int k) {
  if (k < 0 || k >= GetNumAssignedBones(vertex)) return -1;
  return points[static_cast<std::size_t>(vertex)][static_cast<std::size_t>(k)].bone;
}

float SkinPointsData::GetBoneWeight(int vertex, int k) {
  if (k < 0 || k >= GetNumAssignedBones(vertex)) return 0.0f;
  return points[static_cast<std::size_t>(vertex)][static_cast<std::size_t>(k)].weight;
}

// A change of the bone list, put back by handles: a bone whose node is gone
// is left out.
class SkinBonesRestore : public RestoreObj {
public:
  // Reads the modifier's current list, so it has to be created before the list is replaced.
  explicit SkinBonesRestore(SkinModifier* mod)
      : mod_(Animatable::GetHandleByAnim(mod)), bones_(HandlesOf(mod->bones_)) {}
  void Restore(int /*isUndo*/) override { Swap(); }
  void Redo() override { Swap(); }
  MSTR Description() override { return MSTR(L"Skin bones"); }

private:
  void Swap() {
    auto* mod = dynamic_cast<SkinModifier*>(Animatable::GetAnimByHandle(mod_));
    if (!mod) return;
    std::vector<INode*> bones;
    for (AnimHandle handle : bones_)
      if (auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle))) bones.push_back(node);
    // The present list is recorded before PutBones overwrites it; otherwise the next redo or undo
    // would have nothing to return to.
    bones_ = HandlesOf(mod->bones_);
    mod->PutBones(bones);
    mod->NotifyChanged();
  }
  AnimHandle mod_;
  std::vector<AnimHandle> bones_;
};

// A change of one stack entry's points, put back by handles; the entry is
// found again by its modifier, since the stack may have changed around it.
class SkinPointsRestore : public RestoreObj {
public:
  SkinPointsRestore(SkinModifier* mod, IDerivedObject* stack, SkinPointsData* old)
      : mod_(Animatable::GetHandleByAnim(mod)), stack_(Animatable::GetHandleByAnim(stack)) {
    // Without old data points_ stays unset, which differs from an empty table: undo then puts back
    // a null localData.
    if (old) points_ = old->points;
  }
  void Restore(int /*isUndo*/) override { Swap(); }
  void Redo() override { Swap(); }
  MSTR Description() override { return MSTR(L"Skin weights"); }

private:
  void Swap() {
    auto* mod = dynamic_cast<SkinModifier*>(Animatable::GetAnimByHandle(mod_));
    auto* stack = dynamic_cast<IDerivedObject*>(Animatable::GetAnimByHandle(stack_));
    if (!mod || !stack) return;
    for (int i = 0; i < stack->NumModifiers(); ++i) {
      if (stack->GetModifier(i) != mod) continue;
      ModContext* mc = stack->GetModContext(i);
      if (!mc) return;
      std::optional<SkinPoints> current;
      // Copied out first, because DeleteThis below destroys the object that holds these points.
      if (auto* data = dynamic_cast<SkinPointsData*>(mc->localData)) current = data->points;
      if (mc->localData) mc->localData->DeleteThis();
      mc->localData = points_ ? new SkinPointsData(std::move(*points_)) : nullptr;
      // What was just replaced becomes the state for the next swap, unset if the entry had no skin
      // data.
      points_ = std::move(current);
      mod->NotifyChanged();
      return;
    }
  }
  AnimHandle mod_;
  AnimHandle stack_;
  std::optional<SkinPoints> points_;
};

void SkinModifier::SetBones(const std::vector<INode*>& bones) {
  if (theHold.Holding()) theHold.Put(new SkinBonesRestore(this));
  PutBones(bones);
  NotifyChanged();
}

void SkinModifier::PutBones(const std::vector<INode*>& bones) {
  // Keeps the reference changes below from being recorded by themselves; SetBones has already put
  // one record that covers the whole list.
  HoldSuspended suspended;
  // The old references are released while bones_ still has their slots, since SetReference ignores
  // an index outside the list.
  for (int i = NumRefs() - 1; i >= 0; --i) ReplaceReference(i, nullptr, FALSE);
  std::vector<INode*> kept;
  for (INode* bone : bones)
    if (bone) kept.push_back(bone);
  // The slots must exist before the references are made, as NumRefs is the size of this list.
  // Given A, null, B, the list gets two slots and B takes place 1.
  bones_.assign(kept.size(), nullptr);
  // A bone that would close a reference cycle (the skinned node itself)
  // stays an empty entry.
  for (std::size_t i = 0; i < kept.size(); ++i) ReplaceReference(static_cast<int>(i), kept[i], FALSE);
}

bool SkinModifier::FindEntry(INode* node, IDerivedObject*& stack, int& index) {
  // Walks down through stacked derived objects until it meets an object of another kind or null.
  // The superclass test is what justifies the static_cast below. The first match wins, and stack
  // and index are left untouched when there is none.
  for (Object* obj = node ? node->GetObjectRef() : nullptr; obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
    auto* level = static_cast<IDerivedObject*>(obj);
    for (int i = 0; i < level->NumModifiers(); ++i)
      if (level->GetModifier(i) == this) {
        stack = level;
        index = i;
        return true;
      }
    obj = level->GetObjRef();
  }
  return false;
}

BOOL SkinModifier::SetPoints(INode* node, SkinPoints points) {
  IDerivedObject* stack = nullptr;
  int index = -1;
  if (!FindEntry(node, stack, index)) return FALSE;
  ModContext* mc = stack->GetModContext(index);
  if (!mc) return FALSE;
  // The record copies the old points, so it must be made before DeleteThis frees them.
  if (theHold.Holding()) theHold.Put(new SkinPointsRestore(this, stack, dynamic_cast<SkinPointsData*>(mc->localData)));
  if (mc->localData) mc->localData->DeleteThis();
  mc->localData = new SkinPointsData(std::move(points));
  NotifyChanged();
  return TRUE;
}

INode* SkinModifier::GetBone(int index) {
  return index >= 0 && index < GetNumBones() ? bones_[static_cast<std::size_t>(index)] : nullptr;
}

ISkinContextData* SkinModifier::GetContextInterface(INode* node) {
  IDerivedObject* stack = nullptr;
  int index = -1;
  if (!FindEntry(node, stack, index)) return nullptr;
  ModContext* mc = stack->GetModContext(index);
  // The ModContext keeps ownership. SetPoints and its undo delete this object, so a caller must
  // not hold the pointer across either. Null also when the entry has no skin data yet.
  return mc ? dynamic_cast<SkinPointsData*>(mc->localData) : nullptr;
}

void SkinModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Skin"); }

void* SkinModifier::GetInterface(ULONG id) {
  // The caller will treat the void pointer as an ISkin, whose base address may differ from that of
  // the modifier, hence the explicit cast.
  if (id == I_SKIN) return static_cast<ISkin*>(this);
  return OSModifier::GetInterface(id);
}

RefTargetHandle SkinModifier::GetReference(int i) {
  return i >= 0 && i < NumRefs() ? bones_[static_cast<std::size_t>(i)] : nullptr;
}

void SkinModifier::SetReference(int i, RefTargetHandle rtarg) {
  // A target that is not a node is stored as null, leaving an empty entry.
  if (i >= 0 && i < NumRefs()) bones_[static_cast<std::size_t>(i)] = dynamic_cast<INode*>(rtarg);
}

ReferenceTarget* SkinModifier::Clone(RemapDir& remap) {
  auto* copy = new SkinModifier();
  // Entry for entry, empty entries (a bone whose node was deleted) included:
  // the points name their bones by place in the list.
  copy->bones_.assign(bones_.size(), nullptr);
  {
    HoldSuspended suspended;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
      INode* bone = bones_[i];
      ReferenceTarget* mapped = bone ? remap.FindMapping(bone) : nullptr;
      // A bone that was not cloned through this remap stays shared: the copy then refers to the
      // original node.
      copy->ReplaceReference(static_cast<int>(i), mapped ? mapped : bone, FALSE);
    }
  }
  CopyModifierState(copy);
  BaseClone(this, copy, remap);
  return copy;
}

RefResult SkinModifier::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/, PartID& /*partID*/,
                                         RefMessage message, BOOL /*propagate*/) {
  // A bone's own messages (its name, its properties) are not the skin's; a
  // bone that moves deforms the skinned object.
  if (message == REFMSG_CHANGE) NotifyChanged();
  // The bone's message ends here; dependents get the new one sent by NotifyChanged, which carries
  // the geometry part.
  return REF_STOP;
}

void SkinModifier::NotifyChanged() { NotifyDependents(FOREVER, kGeometryPart, REFMSG_CHANGE); }

IOResult SkinModifier::Save(ISave* isave) {
  IOResult res = Modifier::Save(isave);
  if (res != IO_OK || bones_.empty()) return res;
  ULONG nb = 0;
  isave->BeginChunk(kBonesChunk);
  // Writes only positions, not nodes: three bones give 0, 1, 2, or 12 bytes. Empty entries are
  // counted too, so the length preserves the size of the list.
  for (int i = 0; i < GetNumBones() && res == IO_OK; ++i) res = isave->Write(&i, sizeof i, &nb);
  isave->EndChunk();
  return res;
}

IOResult SkinModifier::LoadOwnChunk(ILoad* iload) {
  if (iload->CurChunkID() != kBonesChunk) return IO_OK;
  const ULONG length = iload->CurChunkLength();
  // The length alone gives the number of bones: 12 bytes mean three, while 10 bytes are refused.
  if (length % sizeof(int) != 0) return IO_ERROR;
  const std::size_t count = length / sizeof(int);
  for (std::size_t i = 0; i < count; ++i) {
    int place = -1;
    ULONG nb = 0;
    const IOResult res = iload->Read(&place, sizeof place, &nb);
    if (res != IO_OK) return res;
    // Positions have to run 0, 1, 2 and so on without gaps; anything else is taken as a damaged
    // chunk.
    if (place != static_cast<int>(i)) return IO_ERROR;
  }
  // Only makes room. The entries stay null until SetReference fills them, and it accepts only
  // indexes within this size.
  bones_.assign(count, nullptr);
  return IO_OK;
}

IOResult SkinModifier::SaveLocalData(ISave* isave, LocalModData* ld) {
  auto* data = dynamic_cast<SkinPointsData*>(ld);
  if (!data) return IO_OK;
  ULONG nb = 0;
  isave->BeginChunk(kPointsChunk);
  const auto points = static_cast<DWORD>(data->points.size());
  IOResult res = isave->Write(&points, sizeof points, &nb);
  for (const std::vector<SkinWeight>& point : data->points) {
    const auto n = static_cast<DWORD>(point.size());
    // After a failure the loops run on without writing, so control still reaches EndChunk and the
    // first error is returned.
    if (res == IO_OK) res = isave->Write(&n, sizeof n, &nb);
    for (const SkinWeight& w : point) {
      if (res == IO_OK) res = isave->Write(&w.bone, sizeof w.bone, &nb);
      if (res == IO_OK) res = isave->Write(&w.weight, sizeof w.weight, &nb);
    }
  }
  isave->EndChunk();
  return res;
}

namespace {

// Reads one points chunk; every count is checked against the bytes the chunk
// still holds before anything is allocated for it.
IOResult ReadPoints(ILoad* iload, SkinPoints& points) {
  // Bytes not yet accounted for. One point with two weights makes a chunk of 4 + 4 + 16 = 24
  // bytes: 20 are left after the point count, 16 after the point's own count, and 0 after its
  // weights.
  ULONG left = iload->CurChunkLength();
  ULONG nb = 0;
  auto readCount = [&](DWORD& count) {
    if (left < kCountBytes) return IO_ERROR;
    left -= kCountBytes;
    return iload->Read(&count, sizeof count, &nb);
  };
  DWORD count = 0;
  IOResult res = readCount(count);
  if (res != IO_OK) return res;
  // Each point needs at least its own 4-byte count, so 20 bytes left allow at most 5 points.
  // Dividing the remainder, instead of multiplying the count, cannot overflow.
  if (count > left / kCountBytes) return IO_ERROR;
  points.resize(count);
  for (std::vector<SkinWeight>& point : points) {
    DWORD n = 0;
    if ((res = readCount(n)) != IO_OK) return res;
    if (n > left / kWeightBytes) return IO_ERROR;
    // The check above guarantees that this neither overflows nor goes below zero.
    left -= n * kWeightBytes;
    point.resize(n);
    for (SkinWeight& w : point) {
      if ((res = iload->Read(&w.bone, sizeof w.bone, &nb)) != IO_OK) return res;
      if ((res = iload->Read(&w.weight, sizeof w.weight, &nb)) != IO_OK) return res;
    }
  }
  return IO_OK;
}

} // namespace

IOResult SkinModifier::LoadLocalData(ILoad* iload, LocalModData** pld) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kPointsChunk) {
      // Read into a local table first, so a chunk that fails halfway leaves the data in pld as it
      // was.
      SkinPoints points;
      if ((res = ReadPoints(iload, points)) != IO_OK) return res;
      // Data already there is deleted before being replaced, so pld must point to null or to a
      // live object; if the chunk occurs twice, the later one wins.
      if (*pld) (*pld)->DeleteThis();
      *pld = new SkinPointsData(std::move(points));
    }
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
