#include "handlers/objects/RefAnimWithRefs.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/objects/MirroredTargets.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/IParamBlock2.h"
#include "records/AnimPath.h"
#include "util/OperationState.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace {

class RefAnimWithRefsClassDesc : public KelvaronsClassDesc {
public:
  RefAnimWithRefsClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_WITH_REFS, L"RefAnimWithRefs", REFANIM_SUPER_CLASS_ID,
                           RefAnimWithRefs::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimWithRefs()); }
};

// The two classes of superclass 0x200 that are always mirrored.
bool IsMirroredClass0x200(ReferenceTarget* target) {
  const Class_ID id = target->ClassID();
  return id == Class_ID(0x18F81903, 0x19033FD2) || id == Class_ID(0x18F81902, 0x19033FD2);
}

// The targets of anim worth hearing on their own, each once, in reference
// order, written into room (at least refs, anim's reference count, long);
// answers how many. self (the mirroring record) does not make a target
// shared. The count is the caller's: the questions below change no
// reference, and every record of this kind is bound through here.
int SelectTargets(ReferenceTarget* anim, int refs, ReferenceMaker* self, std::span<ReferenceTarget*> room) {
  // The path children (each named on the way) are gathered only when a
  // target's class leaves the choice to them: most targets are an object's
  // own parameter blocks.
  std::optional<Tab<Animatable*>> subs;
  auto isPathChild = [&](ReferenceTarget* target) {
    if (!subs) subs = PathChildrenOf(anim);
    return Holds(*subs, target);
  };
  std::size_t count = 0;
  for (int j = 0; j < refs && count < room.size(); ++j) {
    ReferenceTarget* target = anim->GetReference(j);
    if (!target || std::find(room.begin(), room.begin() + count, target) != room.begin() + count) continue;
    const SClass_ID sclass = target->SuperClassID();
    bool take = false;
    if (sclass == BASENODE_CLASS_ID) take = true;
    else if (sclass == PARAMETER_BLOCK2_CLASS_ID && IsOwnParamBlock(anim, target)) take = true;
    else if (sclass == 0x200 && IsMirroredClass0x200(target)) take = true;
    else if (sclass != PARAMETER_BLOCK2_CLASS_ID && sclass != 0x200 && isPathChild(target)) take = true;
    else take = HasOtherDependent(target, anim, self);
    if (take) room[count++] = target;
  }
  return static_cast<int>(count);
}

} // namespace

MSTR& RefAnimWithRefs::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_WITH_REFS); }

BOOL RefAnimWithRefs::IsRealDependency(ReferenceTarget* target) {
  if (target && target == GetAnim()) return RefAnim::IsRealDependency(target);
  return FALSE;
}

RefResult RefAnimWithRefs::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  try {
    WatchChange(hTarget, partID, message);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimWithRefs::WatchChange(RefTargetHandle from, PartID partID, RefMessage message) {
  if (GetOperationState() != Idle || IsHoldRestoring()) return;
  ReferenceTarget* anim = GetAnim();
  if (message == kMonitoringMessage) {
    if (from && from == anim && (partID == 0 || partID == 1)) monitoring = static_cast<int>(partID);
    return;
  }
  if (!monitoring || message != REFMSG_CHANGE || IsIgnorableChange(partID)) return;
  if (!from || from != anim) {
    changeFromExtra = 1;
    return;
  }
  if (IsModified()) return;
  if (changeFromExtra) changeFromExtra = 0;
  else MarkModified();
}

IOResult RefAnimWithRefs::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  const int count = extraRefs.Count();
  ULONG nb = 0;
  isave->BeginChunk(kExtraRefCountChunk);
  res = isave->Write(&count, sizeof(count), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefAnimWithRefs::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    if (id == kBaseChunksWrapper) res = RefAnim::Load(iload);
    else if (id == kExtraRefCountChunk) res = LoadExtraRefCount(iload);
    else res = LoadChunk(iload);
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
  }
  return res == IO_END ? IO_OK : res;
}

IOResult RefAnimWithRefs::LoadExtraRefCount(ILoad* iload) {
  int count = 0;
  const IOResult res = ReadMirrorCount(iload, count);
  if (res != IO_OK) return res;
  extraRefs.Reset(count);
  return IO_OK;
}

ReferenceTarget* RefAnimWithRefs::Clone(RemapDir& remap) {
  auto* copy = new RefAnimWithRefs;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimWithRefs::SetAnim(ReferenceTarget* anim) {
  const int refs = IsModified() || !anim ? 0 : anim->NumRefs();
  if (refs == 0) {
    RefAnim::SetAnim(anim);
    return;
  }
  // Objects reference a handful of targets: the selection is made on the
  // stack, and the mirror's table is the one block it needs.
  constexpr int kInPlace = 8;
  std::array<ReferenceTarget*, kInPlace> inPlace;
  std::vector<ReferenceTarget*> spilled;
  if (refs > kInPlace) spilled.resize(static_cast<std::size_t>(refs));
  const std::span<ReferenceTarget*> room = refs > kInPlace ? std::span<ReferenceTarget*>(spilled) : inPlace;
  const int selected = SelectTargets(anim, refs, this, room);
  if (selected > 0) {
    for (int i = extraRefs.Count(); i >= 1; --i) DeleteReference(i);
    extraRefs.Reset(selected);
    for (int j = 0; j < selected; ++j) ReplaceReference(j + 1, room[static_cast<std::size_t>(j)]);
  }
  RefAnim::SetAnim(anim);
}

bool RefAnimWithRefs::MakeKindBare() {
  if (ClassID() != kClassID || changeFromExtra != 0 || monitoring != 1) return false;
  extraRefs.Reset(0);
  return true;
}

BOOL RefAnimWithRefs::IsExactKind() { return KindCode() == 0x30009; }

ClassDesc2* GetRefAnimWithRefsDesc() {
  static RefAnimWithRefsClassDesc desc;
  return &desc;
}
