#include "DerivedObject.h"

#include "ModStackRestore.h"
#include "Modifier.h"
#include "io/ChunkWriter.h"
#include "io/ILoad.h"
#include "io/LentChunks.h"
#include "io/SceneLoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr USHORT kCountChunk = 0x0100;   // u32: the number of modifiers
constexpr USHORT kContextChunk = 0x0110; // one per modifier, top down: the sub-chunks below
constexpr USHORT kTransformChunk = 0x0111; // 52 bytes: the ModContext's transform, when it has one
constexpr USHORT kBoxChunk = 0x0112;       // 24 bytes: the ModContext's box, when it has one
constexpr USHORT kLocalDataChunk = 0x0113; // the modifier's chunks of the local data, when there is some
// Local data nests no deeper than this under its chunk.
constexpr int kMaxLocalDataDepth = 64;

// Copies the chunks left in the open chunk of in (sub-chunks or raw bytes)
// into out, so that they can be read again later.
IOResult CopyChunks(ILoad* in, ChunkWriter& out, int depth) {
  if (depth > kMaxLocalDataDepth) return IO_ERROR;
  IOResult res;
  bool any = false;
  while ((res = in->OpenChunk()) == IO_OK) {
    any = true;
    out.BeginChunk(in->CurChunkID());
    res = CopyChunks(in, out, depth + 1);
    out.EndChunk();
    if (res != IO_OK) return res;
    res = in->CloseChunk();
    if (res != IO_OK) return res;
  }
  if (res != IO_END) return res;
  if (!any && in->CurChunkLength() > 0) {
    std::vector<BYTE> bytes(in->CurChunkLength());
    ULONG nb = 0;
    res = in->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &nb);
    if (res != IO_OK) return res;
    out.Write(bytes.data(), bytes.size());
  }
  return IO_OK;
}

class DerivedObjectClassDesc : public ClassDesc2 {
public:
  explicit DerivedObjectClassDesc(bool worldSpace) : worldSpace_(worldSpace) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new DerivedObject(worldSpace_)); }
  const MCHAR* ClassName() override { return worldSpace_ ? L"WSM Derived Object" : L"Derived Object"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }
  Class_ID ClassID() override { return worldSpace_ ? WS_DERIVED_OBJECT_CLASS_ID : DERIVED_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }

private:
  bool worldSpace_;
};

[[maybe_unused]] const bool kRegistered = [] {
  static DerivedObjectClassDesc osDesc(false);
  static DerivedObjectClassDesc wsDesc(true);
  std::wstring whyNot;
  const bool os = GetClassDirectory().AddClass(&osDesc, whyNot);
  const bool ws = GetClassDirectory().AddClass(&wsDesc, whyNot);
  return os && ws;
}();

ModContext* NewModContext() {
  auto* mc = new ModContext();
  mc->UseOwnTM();
  mc->UseOwnBox();
  return mc;
}

// Reference changes of a stack edit are not recorded one by one: the edit
// records the whole stack once (ModStackRestore).
class HoldSuspended {
public:
  HoldSuspended() { theHold.Suspend(); }
  ~HoldSuspended() { theHold.Resume(); }
};

} // namespace

IDerivedObject* CreateDerivedObject(Object* pob) {
  auto* dobj = new DerivedObject(false);
  if (pob) dobj->ReferenceObject(pob);
  return dobj;
}

IDerivedObject* CreateWSDerivedObject(Object* pob) {
  auto* dobj = new DerivedObject(true);
  if (pob) dobj->ReferenceObject(pob);
  return dobj;
}

DerivedObject::DerivedObject(bool worldSpace) : worldSpace_(worldSpace) {}

DerivedObject::~DerivedObject() {
  // The modifiers go with the references (ReferenceMaker); the ModContexts
  // are this object's share.
  for (const Entry& e : stack_) ModContextShare::Release(e.mc);
}

void DerivedObject::GetClassName(MSTR& s, bool /*localized*/) {
  s = worldSpace_ ? MSTR::Literal(L"WSM Derived Object") : MSTR::Literal(L"Derived Object");
}

void* DerivedObject::GetInterface(ULONG id) {
  if (id == I_DERIVEDOBJECT) return static_cast<IDerivedObject*>(this);
  return IDerivedObject::GetInterface(id);
}

void DerivedObject::AddModifier(Modifier* mod, ModContext* mc, int before) {
  if (!mod || mod->TestAFlag(A_IS_DELETED)) return;
  const int at = std::clamp(before, 0, NumModifiers());
  ModStackRestore* rec = theHold.Holding() ? new ModStackRestore(this) : nullptr;
  {
    HoldSuspended suspended;
    if (!mc) mc = NewModContext();
    ModContextShare::Hold(mc);
    stack_.Insert(static_cast<std::size_t>(at), Entry{nullptr, mc});
    if (ReplaceReference(at + 1, mod) != REF_SUCCEED) {
      stack_.Erase(static_cast<std::size_t>(at));
      ModContextShare::Release(mc);
      delete rec;
      return;
    }
  }
  if (rec) {
    rec->SetAfter(GetStack());
    theHold.Put(rec);
  }
  NotifyStackChanged();
}

void DerivedObject::DeleteModifier(int index) {
  if (index < 0 || index >= NumModifiers()) return;
  ModStackRestore* rec = theHold.Holding() ? new ModStackRestore(this) : nullptr;
  {
    HoldSuspended suspended;
    ModContext* mc = stack_[static_cast<std::size_t>(index)].mc;
    ReplaceReference(index + 1, nullptr);
    // A handler told of the release may have moved the entry: it is the
    // emptied one with this ModContext.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      if (stack_[i].mod || stack_[i].mc != mc) continue;
      stack_.Erase(i);
      ModContextShare::Release(mc);
      break;
    }
  }
  if (rec) {
    rec->SetAfter(GetStack());
    theHold.Put(rec);
  }
  NotifyStackChanged();
}

Modifier* DerivedObject::GetModifier(int index) {
  return index >= 0 && index < NumModifiers() ? stack_[static_cast<std::size_t>(index)].mod : nullptr;
}

void DerivedObject::SetModifier(int index, Modifier* mod) {
  if (index < 0 || index >= NumModifiers() || !mod || mod == GetModifier(index)) return;
  ModStackRestore* rec = theHold.Holding() ? new ModStackRestore(this) : nullptr;
  {
    HoldSuspended suspended;
    ReplaceReference(index + 1, mod);
  }
  if (rec) {
    rec->SetAfter(GetStack());
    theHold.Put(rec);
  }
  NotifyStackChanged();
}

ModContext* DerivedObject::GetModContext(int index) {
  return index >= 0 && index < NumModifiers() ? stack_[static_cast<std::size_t>(index)].mc : nullptr;
}

Object* DerivedObject::GetObjRef() { return obj_; }

RefResult DerivedObject::ReferenceObject(Object* pob) { return ReplaceReference(0, pob); }

void DerivedObject::PutStack(const Stack& next) {
  {
    HoldSuspended suspended;
    // Drop the old modifiers first: the records that call this keep them.
    for (int i = NumModifiers() - 1; i >= 0; --i) ReplaceReference(i + 1, nullptr);
    for (const Entry& e : next) ModContextShare::Hold(e.mc);
    for (const Entry& e : stack_) ModContextShare::Release(e.mc);
    stack_.Truncate(0);
    for (const Entry& e : next) stack_.PushBack(Entry{nullptr, e.mc});
    for (std::size_t i = 0; i < next.size(); ++i) ReplaceReference(static_cast<int>(i) + 1, next[i].mod);
  }
  NotifyStackChanged();
}

void DerivedObject::NotifyStackChanged() {
  // What changed first, then that the structure changed: a dependent that
  // follows the stack modifier by modifier has done so before it checks the
  // structure as a whole.
  NotifyDependents(FOREVER, PART_ALL, REFMSG_MODIFIER_ADDED);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

ObjectState DerivedObject::Eval(TimeValue t) { return obj_ ? obj_->Eval(t) : ObjectState(this); }

void DerivedObject::InitNodeName(MSTR& s) {
  if (obj_) obj_->InitNodeName(s);
  else s = L"Object";
}

int DerivedObject::IsRenderable() { return obj_ ? obj_->IsRenderable() : 0; }

Object* DerivedObject::FindBaseObject() { return obj_ ? obj_->FindBaseObject() : nullptr; }

RefTargetHandle DerivedObject::GetReference(int i) {
  if (i == 0) return obj_;
  return GetModifier(i - 1);
}

void DerivedObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) obj_ = rtarg ? static_cast<Object*>(rtarg->GetInterface(I_OBJECT)) : nullptr;
  else if (i >= 1 && i <= NumModifiers())
    stack_[static_cast<std::size_t>(i - 1)].mod =
        rtarg ? static_cast<Modifier*>(rtarg->GetInterface(I_MODIFIER)) : nullptr;
}

Animatable* DerivedObject::SubAnim(int i) {
  const int ref = SubNumToRefNum(i);
  return ref < 0 ? nullptr : GetReference(ref);
}

MSTR DerivedObject::SubAnimName(int i, bool localized) {
  if (i == NumModifiers()) return MSTR(L"Object");
  Modifier* mod = GetModifier(i);
  return mod ? mod->GetName(localized) : MSTR();
}

int DerivedObject::SubNumToRefNum(int subNum) {
  if (subNum < 0 || subNum > NumModifiers()) return -1;
  return subNum == NumModifiers() ? 0 : subNum + 1;
}

RefResult DerivedObject::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                          RefMessage message, BOOL propagate) {
  // A modifier's change is passed on as this stack's own, in a broadcast of
  // its own: the modifier's other dependents (those that also depend on the
  // node) then still hear it from the modifier itself.
  // A rename of one of its modifiers (or inside a nested stack) concerns the
  // stack's shape: the direct dependents hear it, not passed on, so that no
  // node takes it for its own rename.
  if (message == REFMSG_NODE_NAMECHANGE && !propagate && hTarget) {
    bool ours = hTarget == obj_ && obj_ && obj_->SuperClassID() == GEN_DERIVOB_CLASS_ID;
    for (const Entry& e : stack_) ours = ours || e.mod == hTarget;
    if (ours) NotifyDependents(changeInt, partID, message, NOTIFY_ALL, FALSE);
    return REF_STOP;
  }
  if (propagate && hTarget && hTarget != obj_) {
    for (const Entry& e : stack_) {
      if (e.mod != hTarget) continue;
      NotifyDependents(changeInt, partID, message);
      return REF_STOP;
    }
  }
  return REF_SUCCEED;
}

ReferenceTarget* DerivedObject::Clone(RemapDir& remap) {
  auto* copy = new DerivedObject(worldSpace_);
  remap.AddEntry(this, copy);
  if (obj_) copy->ReferenceObject(static_cast<Object*>(remap.CloneRef(obj_)));
  for (int i = NumModifiers() - 1; i >= 0; --i) {
    const Entry& e = stack_[static_cast<std::size_t>(i)];
    auto* mod = dynamic_cast<Modifier*>(remap.CloneRef(e.mod));
    if (mod) copy->AddModifier(mod, e.mc ? new ModContext(*e.mc) : nullptr, 0);
  }
  BaseClone(this, copy, remap);
  return copy;
}

namespace {

// The count's chunk, and a context of a transform and a box, as the writer
// lays them: their headers are known bytes, compared as such.
constexpr std::size_t kCountBytes = ChunkFormat::kHeaderSize + sizeof(ULONG);
constexpr BYTE kCountHeader[ChunkFormat::kHeaderSize] = {kCountChunk & 0xff, kCountChunk >> 8, sizeof(ULONG), 0, 0, 0};
constexpr std::size_t kTMAt = 2 * ChunkFormat::kHeaderSize;
constexpr std::size_t kBoxAt = kTMAt + sizeof(Matrix3) + ChunkFormat::kHeaderSize;
constexpr std::size_t kContextBytes = kBoxAt + sizeof(Box3);
// The context's header and its transform's.
constexpr BYTE kContextStart[2 * ChunkFormat::kHeaderSize] = {
    kContextChunk & 0xff, kContextChunk >> 8, kContextBytes - ChunkFormat::kHeaderSize, 0, 0, 0x80,
    kTransformChunk & 0xff, kTransformChunk >> 8, sizeof(Matrix3), 0, 0, 0};
constexpr BYTE kBoxHeader[ChunkFormat::kHeaderSize] = {kBoxChunk & 0xff, kBoxChunk >> 8, sizeof(Box3), 0, 0, 0};
static_assert(kContextBytes - ChunkFormat::kHeaderSize < 0x100);

} // namespace

IOResult DerivedObject::Save(ISave* isave) {
  // The count and the usual contexts (a transform and a box, no local data)
  // are laid out as the stream holds them, as the load reads them back, and
  // handed over a few at a time: a call a chunk cost more than their bytes.
  // Any other context is written chunk by chunk, after what was laid out.
  BYTE laidOut[kCountBytes + 4 * kContextBytes];
  const ULONG count = static_cast<ULONG>(NumModifiers());
  std::memcpy(laidOut, kCountHeader, sizeof kCountHeader);
  std::memcpy(laidOut + ChunkFormat::kHeaderSize, &count, sizeof count);
  std::size_t size = kCountBytes;
  const auto handOver = [&] {
    const IOResult res = size ? isave->WriteChunks(laidOut, static_cast<ULONG>(size)) : IO_OK;
    size = 0;
    return res;
  };
  IOResult res = IO_OK;
  for (const Entry& e : stack_) {
    if (e.mc && e.mc->tm && e.mc->box && !(e.mc->localData && e.mod)) {
      if (size + kContextBytes > sizeof laidOut && (res = handOver()) != IO_OK) return res;
      BYTE* at = laidOut + size;
      std::memcpy(at, kContextStart, sizeof kContextStart);
      std::memcpy(at + kTMAt, e.mc->tm, sizeof(Matrix3));
      std::memcpy(at + kBoxAt - ChunkFormat::kHeaderSize, kBoxHeader, sizeof kBoxHeader);
      std::memcpy(at + kBoxAt, e.mc->box, sizeof(Box3));
      size += kContextBytes;
      continue;
    }
    if ((res = handOver()) != IO_OK) return res;
    isave->BeginChunk(kContextChunk);
    if (e.mc && e.mc->tm) res = isave->WriteChunk(kTransformChunk, e.mc->tm, sizeof(Matrix3));
    if (res == IO_OK && e.mc && e.mc->box) res = isave->WriteChunk(kBoxChunk, e.mc->box, sizeof(Box3));
    if (res == IO_OK && e.mc && e.mc->localData && e.mod) {
      isave->BeginChunk(kLocalDataChunk);
      res = e.mod->SaveLocalData(isave, e.mc->localData);
      isave->EndChunk();
    }
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  return handOver();
}

bool DerivedObject::LoadUsualChunks(ILoad* iload, ULONG& count) {
  LentChunks chunks(iload);
  // The count and the contexts as the writer lays them, in one step each.
  std::span<const BYTE> ahead = chunks.Ahead();
  if (ahead.size() >= kCountBytes && std::memcmp(ahead.data(), kCountHeader, sizeof kCountHeader) == 0) {
    std::memcpy(&count, ahead.data() + ChunkFormat::kHeaderSize, sizeof count);
    chunks.TakeBytes(kCountBytes);
    ahead = chunks.Ahead();
  }
  while (ahead.size() >= kContextBytes && std::memcmp(ahead.data(), kContextStart, sizeof kContextStart) == 0 &&
         std::memcmp(ahead.data() + kBoxAt - ChunkFormat::kHeaderSize, kBoxHeader, sizeof kBoxHeader) == 0) {
    auto* mc = new ModContext();
    stack_.PushBack(Entry{nullptr, mc});
    std::memcpy(static_cast<void*>(mc->UseOwnTM()), ahead.data() + kTMAt, sizeof(Matrix3));
    std::memcpy(static_cast<void*>(mc->UseOwnBox()), ahead.data() + kBoxAt, sizeof(Box3));
    chunks.TakeBytes(kContextBytes);
    ahead = chunks.Ahead();
  }
  // Anything else chunk by chunk.
  LentChunk chunk;
  while (chunks.Next(chunk)) {
    if (chunk.id == kCountChunk && !chunk.holdsChunks && chunk.Length() >= sizeof count) {
      std::memcpy(&count, chunk.from, sizeof count);
    } else if (chunk.id == kContextChunk && chunk.holdsChunks) {
      // A context of a transform and a box, each held whole; one with
      // local data or anything else is read the long way.
      LentChunk part;
      for (const BYTE* at = chunk.from; at != chunk.to; at = part.to) {
        if (!part.ReadAt(at, chunk.to) || part.holdsChunks) return false;
        if (!(part.id == kTransformChunk && part.Length() >= sizeof(Matrix3)) &&
            !(part.id == kBoxChunk && part.Length() >= sizeof(Box3)))
          return false;
      }
      auto* mc = new ModContext();
      stack_.PushBack(Entry{nullptr, mc});
      for (const BYTE* at = chunk.from; at != chunk.to; at = part.to) {
        part.ReadAt(at, chunk.to);
        if (part.id == kTransformChunk) std::memcpy(static_cast<void*>(mc->UseOwnTM()), part.from, sizeof(Matrix3));
        else std::memcpy(static_cast<void*>(mc->UseOwnBox()), part.from, sizeof(Box3));
      }
    } else {
      return false;
    }
    chunks.Take(chunk);
  }
  return chunks.TookAll();
}

IOResult DerivedObject::Load(ILoad* iload) {
  IOResult res;
  ULONG count = 0;
  // The contexts read go straight into the stack, without their modifiers
  // (references, restored later); a file that fails takes them out again.
  const std::size_t first = stack_.size();
  auto forget = [&] {
    for (std::size_t i = first; i < stack_.size(); ++i) delete stack_[i].mc;
    stack_.Truncate(first);
    pendingLocalData_.clear();
  };
  for (;;) {
    // Every chunk taken from the lent bytes: the level has ended.
    if (LoadUsualChunks(iload, count)) {
      res = IO_END;
      break;
    }
    if ((res = iload->OpenChunk()) != IO_OK) break;
    ULONG nb = 0;
    if (iload->CurChunkID() == kCountChunk) {
      res = iload->Read(&count, sizeof count, &nb);
    } else if (iload->CurChunkID() == kContextChunk) {
      auto* mc = new ModContext();
      stack_.PushBack(Entry{nullptr, mc});
      while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kTransformChunk) {
          res = iload->Read(mc->UseOwnTM(), sizeof(Matrix3), &nb);
        } else if (iload->CurChunkID() == kBoxChunk) {
          res = iload->Read(mc->UseOwnBox(), sizeof(Box3), &nb);
        } else if (iload->CurChunkID() == kLocalDataChunk) {
          ChunkWriter copy;
          res = CopyChunks(iload, copy, 0);
          if (res == IO_OK && copy.Failed()) res = IO_ERROR;
          if (res == IO_OK) pendingLocalData_.emplace_back(stack_.size() - 1, copy.Bytes());
        }
        if (res != IO_OK) break;
        res = iload->CloseChunk();
        if (res != IO_OK) break;
      }
      if (res == IO_END) res = IO_OK;
    }
    if (res != IO_OK) {
      forget();
      return res;
    }
    res = iload->CloseChunk();
    if (res != IO_OK) {
      forget();
      return res;
    }
  }
  if (res != IO_END || stack_.size() - first != count) {
    forget();
    return IO_ERROR;
  }
  for (std::size_t i = first; i < stack_.size(); ++i) ModContextShare::Hold(stack_[i].mc);
  if (!pendingLocalData_.empty()) {
    const AnimHandle self = Animatable::GetHandleByAnim(this);
    iload->RegisterPostLoadCallback([self] {
      if (auto* dobj = dynamic_cast<DerivedObject*>(Animatable::GetAnimByHandle(self))) dobj->LoadPendingLocalData();
    });
  }
  return IO_OK;
}

void DerivedObject::LoadPendingLocalData() {
  const std::wstring source = L"local data";
  for (auto& [index, bytes] : pendingLocalData_) {
    if (index >= stack_.size()) continue;
    Entry& e = stack_[index];
    if (!e.mod || !e.mc) continue;
    std::vector<std::function<void()>> none;
    SceneLoad iload(std::span<const BYTE>(bytes.data(), bytes.size()), 0, source, none);
    LocalModData* ld = nullptr;
    // A modifier that cannot read its data goes without: the stack stays.
    if (e.mod->LoadLocalData(&iload, &ld) != IO_OK) {
      if (ld) ld->DeleteThis();
      continue;
    }
    if (e.mc->localData) e.mc->localData->DeleteThis();
    e.mc->localData = ld;
  }
  pendingLocalData_.clear();
}
