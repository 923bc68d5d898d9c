/*
 * Keeps a mirror of the tracked object's references beside the object itself, so that a change
 * message can be sorted into an own edit, a new set of targets or a mere relay. Capture builds the
 * mirror on binding, Watch and CompareRefs test against it and set Toggled or Modified, and
 * Override acts on those flags after a reload. The mirror and flag arrays run in parallel: entry j
 * stands for reference j of the object and reference j + 1 of the record, so both must end up the
 * same size.
 */
#include "handlers/objects/RefAnimIndepRefs.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/objects/MirroredTargets.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/IParamBlock2.h"
#include "records/AnimPath.h"
#include "script/Listener.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <algorithm>
#include <new>

namespace {

class RefAnimIndepRefsClassDesc : public KelvaronsClassDesc {
public:
  RefAnimIndepRefsClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_INDEP_REFS, L"RefAnimIndepRefs", REFANIM_SUPER_CLASS_ID,
                           RefAnimIndepRefs::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimIndepRefs()); }
};

// Shared by every user: its changes are never the object's own.
constexpr Class_ID kAlwaysPrivateClass{0x1036, 0};

// The first matching rule wins. A parameter block that the object owns is independent at once; a
// foreign block skips the middle rules and counts only if something besides the object and this
// record depends on it. For other targets the always-private class is tested before the
// sub-animatables, so it stays private even if it is one of them or has other users.
bool IsIndependentTarget(ReferenceTarget* anim, ReferenceTarget* target, const Tab<Animatable*>& subs,
                         ReferenceMaker* self) {
  if (target->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID && IsOwnParamBlock(anim, target)) return true;
  if (target->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) {
    if (target->ClassID() == kAlwaysPrivateClass) return false;
    if (Holds(subs, target)) return true;
  }
  return HasOtherDependent(target, anim, self);
}

} // namespace

MSTR& RefAnimIndepRefs::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_INDEP_REFS); }

bool RefAnimIndepRefs::IsIndependent(int i) const {
  return i >= 0 && i < refIsIndependent.Count() && refIsIndependent[i] == 1;
}

int RefAnimIndepRefs::NumRefs() { return mirrorRefs.Count() + 1; }

RefTargetHandle RefAnimIndepRefs::GetReference(int i) {
  if (i < 1) return RefAnim::GetReference(0);
  return i - 1 < mirrorRefs.Count() ? mirrorRefs[i - 1] : nullptr;
}

void RefAnimIndepRefs::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(0, rtarg);
  else if (i - 1 < mirrorRefs.Count()) mirrorRefs[i - 1] = rtarg;
}

BOOL RefAnimIndepRefs::IsRealDependency(ReferenceTarget* target) {
  return target && target == GetAnim() && TestFlag(Modified | Toggled | LocDep);
}

// References are released before the arrays shrink, because GetReference and SetReference reach a
// slot only while it lies within the count.
void RefAnimIndepRefs::DropMirror() {
  for (int i = mirrorRefs.Count(); i >= 1; --i) DeleteReference(i);
  mirrorRefs.SetCount(0);
  refIsIndependent.SetCount(0);
}

void RefAnimIndepRefs::Capture() {
  DropMirror();
  ReferenceTarget* anim = GetAnim();
  if (!anim) return;
  const int count = anim->NumRefs();
  // The slots must exist before ReplaceReference runs, since SetReference drops a target whose
  // slot is out of range.
  mirrorRefs.SetCount(count);
  refIsIndependent.SetCount(count);
  const Tab<Animatable*> subs = PathChildrenOf(anim);
  for (int j = 0; j < count; ++j) {
    ReferenceTarget* target = anim->GetReference(j);
    if (!target) continue;
    ReplaceReference(j + 1, target);
    refIsIndependent[j] = IsIndependentTarget(anim, target, subs, this) ? 1 : 0;
  }
}

int RefAnimIndepRefs::CompareRefs() {
  ReferenceTarget* anim = GetAnim();
  bool same = anim && anim->NumRefs() == mirrorRefs.Count();
  // Order matters as well as content: a mirror of A, B against an object that now holds B, A
  // counts as Modified.
  for (int i = 0; same && i < mirrorRefs.Count(); ++i) same = anim->GetReference(i) == mirrorRefs[i];
  if (same) return 0;
  SetFlag(Modified, TRUE, TRUE);
  return 1;
}

RefResult RefAnimIndepRefs::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                             RefMessage message, BOOL) {
  try {
    Watch(hTarget, partID, message);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimIndepRefs::Watch(RefTargetHandle from, PartID partID, RefMessage message) {
  if (GetOperationState() != Idle || IsHoldRestoring() || message != REFMSG_CHANGE || IsIgnorableChange(partID))
    return;
  ReferenceTarget* anim = GetAnim();
  if (from && from == anim) {
    if (IsModified()) return;
    // An independent target's message set this mark earlier; it is used up here, so the object's
    // next message is judged normally.
    if (subRefChanged) {
      subRefChanged = 0;
      return;
    }
    if (CompareRefs() == 0) SetFlag(Toggled, TRUE, TRUE);
    return;
  }
  const int at = from ? mirrorRefs.Find(from) : -1;
  if (at >= 0 && IsIndependent(at)) subRefChanged = 1;
}

void RefAnimIndepRefs::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (GetAnim()) Capture();
}

void RefAnimIndepRefs::Collect(Animatable* root) {
  RefAnim::Collect(root);
  // A last comparison catches changed references whose messages were not acted on, for instance
  // because they arrived while Watch was not idle.
  if (GetAnim()) CompareRefs();
}

// A Replaced or Modified record leaves the whole exchange to the base. Otherwise the fresh object
// is looked up by path and must have the local one's class; if not, binding and path stay as they
// are. A Toggled record then keeps its local object and renews its independent references, while
// an untouched one binds to the fresh object.
void RefAnimIndepRefs::Override(Animatable* root) {
  ReferenceTarget* local = GetAnim();
  if (!local) return;
  if (TestFlag(Replaced | Modified)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->ClassID() != local->ClassID())
    return;
  ReferenceTarget* fresh = AsRefTarget(found);
  if (fresh && fresh != local) {
    if (TestFlag(Toggled)) TakeIndependentRefs(local, fresh);
    else RefAnim::SetAnim(fresh);
  }
  SetPathByNumber(used, FALSE);
}

void RefAnimIndepRefs::TakeIndependentRefs(ReferenceTarget* local, ReferenceTarget* fresh) {
  // With different counts, index i no longer means the same slot in both objects, so the local
  // object goes back whole.
  if (fresh->NumRefs() != local->NumRefs()) {
    ReplaceAnim(fresh, local);
    return;
  }
  for (int i = 0; i < local->NumRefs(); ++i) {
    if (!IsIndependent(i)) continue;
    if (ReferenceTarget* target = fresh->GetReference(i)) local->ReplaceReference(i, target);
    else local->DeleteReference(i);
  }
  TransferAnimReferences(fresh, local);
  // The local object now holds new targets; without a new mirror the next CompareRefs would report
  // them as a local edit.
  Capture();
}

// The count precedes the flags, and a failed write skips all that follows and is returned.
IOResult RefAnimIndepRefs::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res == IO_OK) res = WriteInt(isave, kMirrorCountChunk, mirrorRefs.Count());
  for (int i = 0; i < mirrorRefs.Count() && res == IO_OK; ++i)
    res = WriteInt(isave, kIndependentChunk, IsIndependent(i) ? 1 : 0);
  return res;
}

IOResult RefAnimIndepRefs::Load(ILoad* iload) {
  DropMirror();
  int announced = 0;
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    int value = 0;
    if (id == kBaseChunksWrapper) {
      res = RefAnim::Load(iload);
    } else if (id == kMirrorCountChunk) {
      res = ReadMirrorCount(iload, announced);
    } else if (id == kIndependentChunk) {
      res = ReadInt(iload, value);
      if (res == IO_OK) refIsIndependent.Append(value);
    }
    const IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res != IO_END) {
    DropMirror();
    return res;
  }
  // The file's reference list of the record holds the mirrored slots; flags
  // that the file lacks count as private.
  const int count = std::max(announced, refIsIndependent.Count());
  // With 4 announced and 2 flags read, both arrays get 4 entries; with 2 announced and 3 flags
  // they get 3.
  refIsIndependent.SetCount(count);
  mirrorRefs.SetCount(count);
  return IO_OK;
}

ReferenceTarget* RefAnimIndepRefs::Clone(RemapDir& remap) {
  auto* copy = new RefAnimIndepRefs;
  BaseClone(this, copy, remap);
  return copy;
}

MSTR& RefAnimIndepRefs::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\nanimRefs: \n");
  // Each mirrored target by its animatable handle (0 for an empty slot):
  // stable within a session, unlike an address.
  for (int i = 0; i < mirrorRefs.Count(); ++i) {
    const AnimHandle handle = mirrorRefs[i] ? Animatable::GetHandleByAnim(mirrorRefs[i]) : 0;
    text.AppendFormat(L"%d - %d\n", static_cast<int>(handle), IsIndependent(i) ? 1 : 0);
  }
  return text;
}

void RefAnimIndepRefs::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  the_listener->flush();
}

ClassDesc2* GetRefAnimIndepRefsDesc() {
  static RefAnimIndepRefsClassDesc desc;
  return &desc;
}
