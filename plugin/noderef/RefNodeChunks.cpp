// Scene-file chunks of RefNode. Values and counts only: the references
// (node, RefAnims, material, parent, children, layer, lights, kept object,
// holders) are saved by the reference system, and a table sized here with
// null entries is filled through SetReference when they are restored. The
// links kept by handle are written as the objects' indices in the file and
// resolved by the reader.
#include "noderef/RefNode.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "refs/Animatable.h"
#include "scene/INode.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <cstring>
#include <vector>

namespace {

// No real record reaches these counts; a larger (or negative) count in a
// file is damage, and sizing a table by it would exhaust memory.
constexpr int kMaxLoadedCount = 1 << 20;

// The bytes of one chunk, in the order the fields are written.
class ChunkBytes {
public:
  template <typename T> ChunkBytes& Put(const T& value) {
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    bytes_.insert(bytes_.end(), p, p + sizeof(T));
    return *this;
  }
  ChunkBytes& Put(const Point3& p) { return Put(p.x).Put(p.y).Put(p.z); }
  ChunkBytes& Put(const Quat& q) { return Put(q.x).Put(q.y).Put(q.z).Put(q.w); }
  ChunkBytes& Put(const ScaleValue& s) { return Put(s.s).Put(s.q); }
  ChunkBytes& Put(const SkinPoseRotation& r) {
    for (float v : r.values) Put(v);
    const USHORT padding = 0;
    return Put(r.order).Put(padding);
  }

  IOResult Write(ISave* isave, USHORT id) const {
    return WriteBytes(isave, id, bytes_.data(), static_cast<ULONG>(bytes_.size()));
  }

private:
  std::vector<BYTE> bytes_;
};

// Reads the fields of one chunk in order; the first failure sticks.
class ChunkReadout {
public:
  explicit ChunkReadout(ILoad* iload) : iload_(iload) {}
  template <typename T> ChunkReadout& Get(T& value) {
    if (res_ == IO_OK) res_ = ReadValue(iload_, value);
    return *this;
  }
  ChunkReadout& Get(Point3& p) { return Get(p.x).Get(p.y).Get(p.z); }
  ChunkReadout& Get(Quat& q) { return Get(q.x).Get(q.y).Get(q.z).Get(q.w); }
  ChunkReadout& Get(ScaleValue& s) { return Get(s.s).Get(s.q); }
  ChunkReadout& Get(SkinPoseRotation& r) {
    for (float& v : r.values) Get(v);
    USHORT padding = 0;
    return Get(r.order).Get(padding);
  }
  IOResult Result() const { return res_; }

private:
  ILoad* iload_;
  IOResult res_ = IO_OK;
};

// A count of table entries: damage answers IO_ERROR.
IOResult ReadCount(ILoad* iload, int& count) {
  IOResult res = ReadInt(iload, count);
  if (res == IO_OK && (count < 0 || count > kMaxLoadedCount)) res = IO_ERROR;
  return res;
}

// The object index the file gives the target of handle; -1 for none.
int RefIdOf(ISave* isave, AnimHandle handle) {
  auto* target = handle ? dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle)) : nullptr;
  return target ? static_cast<int>(isave->GetRefID(target)) : -1;
}

template <typename T> void SizeWithNulls(Tab<T*>& table, int count) {
  table.SetCount(count);
  for (int i = 0; i < count; ++i) table[i] = nullptr;
}

} // namespace

IOResult RefNode::Save(ISave* isave) {
  IOResult res = SaveVersionChunk(isave);
  auto next = [&res](IOResult r) {
    if (res == IO_OK) res = r;
  };
  next(WriteInt(isave, kLoadedChunk, loaded_));
  next(WriteString(isave, kRecordNameChunk, recordName_));
  next(WriteInt(isave, kOverrideFlagsChunk, static_cast<int>(overrideFlags_)));
  if (adopted_) {
    isave->BeginChunk(kAdoptedChunk);
    isave->EndChunk();
  }
  if (TestOverrideFlag(OverrideName)) next(WriteString(isave, kOverriddenNameChunk, overriddenName_));
  if (children_.Count() > 0) next(WriteInt(isave, kChildCountChunk, children_.Count()));
  if (TestOverrideFlag(OverrideGrouping)) next(ChunkBytes().Put(groupFlags_).Write(isave, kGroupFlagsChunk));
  if (TestOverrideFlag(OverrideObjectOffsetTM))
    next(ChunkBytes()
             .Put(objectOffsetPos_)
             .Put(objectOffsetRot_)
             .Put(objectOffsetScale_)
             .Write(isave, kObjectOffsetChunk));
  if (TestOverrideFlag(OverrideSkinPose))
    next(ChunkBytes().Put(skinPosePos_).Put(skinPoseRot_).Put(skinPoseScale_).Write(isave, kSkinPoseChunk));
  if (TestOverrideFlag(OverrideWireColor)) next(ChunkBytes().Put(wireColor_).Write(isave, kWireColorChunk));
  if (TestOverrideFlag(OverrideHidden | OverrideFrozen | OverridePropsDisplay))
    next(ChunkBytes()
             .Put(displayFlags_)
             .Put(displayValues_[0])
             .Put(displayValues_[1])
             .Write(isave, kDisplayChunk));
  if (TestOverrideFlag(OverridePropsRender)) {
    ChunkBytes bytes;
    bytes.Put(renderFlags_);
    for (int v : renderInts_) bytes.Put(v);
    for (float v : renderFloats_) bytes.Put(v);
    next(bytes.Write(isave, kRenderChunk));
  }
  if (TestOverrideFlag(OverridePropsUser)) next(WriteString(isave, kUserPropsChunk, userProps_));
  if (TestOverrideFlag(OverridePropsBone))
    next(ChunkBytes().Put(boneFlags_).Put(boneValues_[0]).Put(boneValues_[1]).Write(isave, kBoneChunk));
  if (TestOverrideFlag(OverrideTMLocksFlags)) next(ChunkBytes().Put(tmLocks_).Write(isave, kTMLocksChunk));
  next(SaveModChunks(isave));
  next(WriteInt(isave, kExclLightCountChunk, RareLists().lights.Count()));
  next(SaveRefAnimCountChunk(isave));
  next(WriteInt(isave, kCategoryChunk, category_));
  if (TestOverrideFlag(OverrideSelectionSets)) {
    ChunkBytes bytes;
    bytes.Put(selectionSets_.Count());
    for (int index : selectionSets_) bytes.Put(index);
    next(bytes.Write(isave, kSelectionSetsChunk));
  }
  PadExclHolderLists();
  ChunkBytes holders;
  const RefNodeRareLists& excl = RareLists();
  holders.Put(excl.holders.Count());
  for (int i = 0; i < excl.holders.Count(); ++i) holders.Put(excl.holderLists[i]);
  next(holders.Write(isave, kExclHoldersChunk));
  if (cyclicLinks_.parent) next(WriteInt(isave, kCyclicParentChunk, RefIdOf(isave, cyclicLinks_.parent)));
  if (!cyclicLinks_.children.empty()) {
    ChunkBytes children;
    children.Put(static_cast<int>(cyclicLinks_.children.size()));
    for (AnimHandle child : cyclicLinks_.children) children.Put(RefIdOf(isave, child));
    next(children.Write(isave, kCyclicChildrenChunk));
  }
  return res;
}

IOResult RefNode::Load(ILoad* iload) {
  float version = 0.0f;
  const AnimHandle self = Animatable::GetHandleByAnim(this);
  // The reader resolves a kept link's index once the file's objects exist.
  auto resolve = [iload, self](int index, bool parent) {
    if (index < 0) return;
    iload->ResolveRefID(static_cast<ULONG>(index), [self, parent](ReferenceTarget* target) {
      auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(self));
      const bool node = dynamic_cast<INode*>(target) != nullptr;
      if (!record || !(node || (parent && FindRefNode(target)))) return;
      const AnimHandle handle = Animatable::GetHandleByAnim(target);
      if (parent) record->cyclicLinks_.parent = handle;
      else record->cyclicLinks_.children.push_back(handle);
    });
  };
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    ChunkReadout in(iload);
    int count = 0;
    switch (id) {
    case kVersionChunk:
      in.Get(version);
      res = in.Result();
      break;
    case kRefAnimCountChunk:
      res = LoadRefBaseChunk(iload, id);
      break;
    case kLoadedChunk:
      res = in.Get(loaded_).Result();
      break;
    case kRecordNameChunk:
      res = ReadString(iload, recordName_);
      break;
    case kOverrideFlagsChunk:
      res = in.Get(overrideFlags_).Result();
      break;
    case kOverriddenNameChunk:
      res = ReadString(iload, overriddenName_);
      break;
    case kAdoptedChunk:
      adopted_ = TRUE;
      break;
    case kChildCountChunk:
      res = ReadCount(iload, count);
      if (res == IO_OK) SizeWithNulls(children_, count);
      break;
    case kGroupFlagsChunk:
      res = in.Get(groupFlags_).Result();
      break;
    case kObjectOffsetChunk:
      res = in.Get(objectOffsetPos_).Get(objectOffsetRot_).Get(objectOffsetScale_).Result();
      break;
    case kSkinPoseChunk:
      res = in.Get(skinPosePos_).Get(skinPoseRot_).Get(skinPoseScale_).Result();
      break;
    case kWireColorChunk:
      res = in.Get(wireColor_).Result();
      break;
    case kDisplayChunk:
      res = in.Get(displayFlags_).Get(displayValues_[0]).Get(displayValues_[1]).Result();
      break;
    case kRenderChunk:
      in.Get(renderFlags_);
      for (int& v : renderInts_) in.Get(v);
      for (float& v : renderFloats_) in.Get(v);
      res = in.Result();
      break;
    case kUserPropsChunk:
      res = ReadString(iload, userProps_);
      break;
    case kBoneChunk:
      res = in.Get(boneFlags_).Get(boneValues_[0]).Get(boneValues_[1]).Result();
      break;
    case kTMLocksChunk:
      res = in.Get(tmLocks_).Result();
      break;
    case kExclLightCountChunk:
      res = ReadCount(iload, count);
      if (res == IO_OK && (count > 0 || rareLists_)) SizeWithNulls(RareListsToChange().lights, count);
      break;
    case kCategoryChunk:
      res = in.Get(category_).Result();
      break;
    case kSelectionSetsChunk:
      res = ReadCount(iload, count);
      selectionSets_.ZeroCount();
      for (int i = 0; res == IO_OK && i < count; ++i) {
        int index = 0;
        res = ChunkReadout(iload).Get(index).Result();
        // Older files may list a set twice; the first occurrence stays.
        if (res == IO_OK && (version >= kUniqueSelectionSetsVersion || selectionSets_.Find(index) < 0))
          selectionSets_.Append(index);
      }
      break;
    case kExclHoldersChunk:
      res = ReadCount(iload, count);
      if (res != IO_OK) break;
      if (count == 0 && !rareLists_) break;
      {
        RefNodeRareLists& excl = RareListsToChange();
        SizeWithNulls(excl.holders, count);
        excl.holderLists.SetCount(count);
        for (int i = 0; res == IO_OK && i < count; ++i) res = ChunkReadout(iload).Get(excl.holderLists[i]).Result();
      }
      break;
    case kCyclicParentChunk: {
      int index = -1;
      res = in.Get(index).Result();
      if (res == IO_OK) resolve(index, true);
      break;
    }
    case kCyclicChildrenChunk:
      res = ReadCount(iload, count);
      for (int i = 0; res == IO_OK && i < count; ++i) {
        int index = -1;
        res = ChunkReadout(iload).Get(index).Result();
        if (res == IO_OK) resolve(index, false);
      }
      break;
    default:
      if (IsModChunk(id)) res = LoadModChunk(iload, id);
      break;
    }
    const IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res != IO_END) {
    // A half-read record keeps no RefAnim table. No RefAnim reference is
    // restored before the file's objects are all loaded, so every entry is
    // still null and dropping the unchanged ones empties the table.
    DropUnchangedRefAnims();
    FreeModifierRecords();
    return res == IO_OK ? IO_ERROR : res;
  }
  // References are restored object by object: when reference 0 arrives, the
  // node's own sub-objects may not all be in place yet, so the tree built
  // then can be incomplete. Build it again once the whole file is in.
  iload->RegisterPostLoadCallback([self] {
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(self));
    if (!record || !record->GetTarget()) return;
    record->RestoreModEntriesFromStack();
    if (GetOperationState() == Idle) record->RebuildSubAnimTree();
  });
  return IO_OK;
}
