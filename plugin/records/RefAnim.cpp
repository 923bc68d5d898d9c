/*
 * Keeps what the record kinds share: a reference in slot 0 to the tracked animatable, the packed
 * path that leads to it from the owner's target, and a byte of override bits. A change reported by
 * the host sets Modified, and Collect works out LocDep while the record is neither Modified nor
 * Replaced. Save and Load carry path, bits and force-apply value in chunks, and chunks outside
 * that range go to LoadChunk. Owner and helper are found through casts from owner_, with a
 * fallback answer when there is none. Free functions at the end find the records of an animatable.
 */
#include "records/RefAnim.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "noderef/RefNode.h"
#include "records/CollectingOwner.h"
#include "records/FlagBits.h"
#include "scene/INode.h"
#include "script/Listener.h"
#include "util/ChunkIo.h"
#include "util/DependentsText.h"
#include "util/OperationState.h"
#include "util/SessionFlags.h"
#include "util/StepLabels.h"

#include <algorithm>
#include <new>

namespace {

class RefAnimClassDesc : public KelvaronsClassDesc {
public:
  RefAnimClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM, L"RefAnim", REFANIM_SUPER_CLASS_ID, RefAnim::kClassID) {}
  // The host takes the void pointer for an Animatable, so the cast comes first: RefAnim has more
  // than one base, and its own address need not be that of the Animatable part. When memory runs
  // out the host gets null instead of an exception.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnim); }
};

// Set only around one synchronous reference transfer.
BOOL transferInProgress = FALSE;

// A loaded count is a hint for reserving room; a damaged file must not make
// the reservation itself fail.
constexpr int kMaxReservedPathLevels = 256;

} // namespace

// Slot 0 is all this class sees now: a kind with more slots let go of them in
// its own destructor, mostly of slot 0 too.
RefAnim::~RefAnim() {
  if (anim_) DeleteAllRefsFromMe();
  if (hasRareValues_) DropRareValues();
}

// ---------------------------------------------------------------------------
// Host operations.

BaseInterface* RefAnim::GetInterface(Interface_ID id) {
  if (id == REFANIM_INTERFACE_ID) return static_cast<RefAnimInterface*>(this);
  return ReferenceTarget::GetInterface(id);
}

void RefAnim::GetClassName(MSTR& s, bool) { GetTypeName(s); }

BOOL RefAnim::CanTransferReference(int i) {
  if (i != 0) return TRUE;
  // Slot 0 may move during a load only. While SetTransferInProgress holds TRUE, a modified record
  // refuses even then and an unmodified one still agrees.
  return GetOperationState() == Loading && !(transferInProgress && IsModified());
}

RefResult RefAnim::NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message, BOOL) {
  // No exception may pass into the host's notification code, so both handlers end in a line in the
  // listener.
  try {
    // A change counts as an edit only while the plugin is idle and the host is not undoing or
    // redoing; otherwise loads and undo would mark records by themselves. With Modified or
    // Replaced already set there is nothing to add.
    if (message == REFMSG_CHANGE && !TestFlag(Modified | Replaced) && GetOperationState() == Idle &&
        !IsHoldRestoring() && !IsIgnorableChange(partID))
      SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

IOResult RefAnim::Save(ISave* isave) {
  // The count goes ahead of the names so that Load can reserve room. The number of names loaded
  // follows from the name chunks, not from this value.
  IOResult res = WriteInt(isave, kPathNameCountChunk, path_.NumNames());
  for (int i = 0; i < path_.NumNames() && res == IO_OK; ++i) {
    isave->BeginChunk(kPathNameChunk);
    res = isave->WriteWString(path_.Name(i).data());
    isave->EndChunk();
  }
  if (res == IO_OK) res = WriteInt(isave, kPathNumberCountChunk, path_.NumNumbers());
  for (int i = 0; i < path_.NumNumbers() && res == IO_OK; ++i)
    res = WriteInt(isave, kPathNumberChunk, path_.Number(i));
  if (res == IO_OK) {
    ULONG nb = 0;
    isave->BeginChunk(kOverrideStateChunk);
    res = isave->Write(&overrideState_, sizeof(overrideState_), &nb);
    isave->EndChunk();
  }
  if (res == IO_OK) res = WriteInt(isave, kForceApplyChunk, StoredForceApply());
  return res;
}

IOResult RefAnim::SaveBaseChunksWrapped(ISave* isave) {
  isave->BeginChunk(kBaseChunksWrapper);
  // Named with its class so that this Save runs for a derived record too; a virtual call made from
  // a kind's own Save would come back to that Save without end.
  const IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  return res;
}

IOResult RefAnim::Load(ILoad* iload) {
  // The lists grow chunk by chunk and are packed once, also when a read
  // fails part way.
  PathNames names = path_.Names();
  PathNumbers numbers = path_.Numbers();
  // In a lambda so that its early returns leave the loop but not Load: what was read up to a
  // failure is still packed below.
  const IOResult result = [&] {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      const USHORT id = iload->CurChunkID();
      if (id >= kPathNameCountChunk && id <= kForceApplyChunk) res = LoadBaseChunk(iload, id, names, numbers);
      else res = LoadChunk(iload);
      // Closed before the read's result is looked at, so a failed read leaves no chunk open. When
      // both fail, the read's error is the one returned.
      const IOResult closed = iload->CloseChunk();
      if (res != IO_OK) return res;
      if (closed != IO_OK) return closed;
    }
    // IO_END is how the loop normally finishes: no chunk is left.
    return res == IO_END ? IO_OK : res;
  }();
  path_.Assign(names, numbers);
  return result;
}

IOResult RefAnim::LoadBaseChunk(ILoad* iload, USHORT id, PathNames& names, PathNumbers& numbers) {
  int value = 0;
  switch (id) {
  case kPathNameCountChunk: {
    const IOResult res = ReadInt(iload, value);
    // Makes room without adding names, so the appends start at the front. A count of 100000
    // reserves 256 and one of -5 reserves none.
    if (res == IO_OK) names.Resize(std::clamp(value, 0, kMaxReservedPathLevels));
    return res;
  }
  case kPathNameChunk: {
    wchar_t* text = nullptr;
    const IOResult res = iload->ReadWStringChunk(&text);
    if (res == IO_OK) names.Append(WStr(text));
    return res;
  }
  case kPathNumberCountChunk: {
    const IOResult res = ReadInt(iload, value);
    if (res == IO_OK) numbers.Resize(std::clamp(value, 0, kMaxReservedPathLevels));
    return res;
  }
  case kPathNumberChunk: {
    const IOResult res = ReadInt(iload, value);
    if (res == IO_OK) numbers.Append(value);
    return res;
  }
  case kOverrideStateChunk: {
    ULONG nb = 0;
    BYTE state = 0;
    // Read into a local first: a failed read leaves the record's bits as they were.
    const IOResult res = iload->Read(&state, sizeof(state), &nb);
    if (res == IO_OK) overrideState_ = state;
    return res;
  }
  case kForceApplyChunk: {
    const IOResult res = ReadInt(iload, value);
    if (res == IO_OK) StoreForceApply(value);
    return res;
  }
  default:
    // An id inside the base range without a case is passed over, and Load closes its chunk as
    // usual.
    return IO_OK;
  }
}

namespace {

ReferenceTarget* CloneTracked(ReferenceTarget* anim, RemapDir& remap) {
  // A scene node is no part of what it is picked into: the copy tracks the
  // node's own copy when the same operation made one, else the node itself.
  // Cloning it through the record would give nothing, and the copy's reload
  // would then clear the parameter that holds it.
  if (anim->SuperClassID() == BASENODE_CLASS_ID) {
    ReferenceTarget* copy = remap.FindMapping(anim);
    return copy ? copy : anim;
  }
  return remap.CloneRef(anim);
}

} // namespace

ReferenceTarget* RefAnim::Clone(RemapDir& remap) {
  auto* copy = new RefAnim;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnim::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  auto* source = dynamic_cast<RefAnim*>(from);
  auto* copy = dynamic_cast<RefAnim*>(to);
  // Does nothing when either side is no RefAnim or both are the same record.
  if (!source || !copy || source == copy) return;
  copy->path_.Assign(source->path_);
  // Written straight to the byte, past SetFlag: the copy is new and has no earlier state for an
  // undo to bring back.
  copy->overrideState_ = source->overrideState_;
  ReferenceTarget* anim = source->GetAnim();
  // Without a real dependency the copy keeps path and bits but its slot 0 stays empty.
  if (anim && source->IsRealDependency(anim)) copy->ReplaceReference(0, CloneTracked(anim, remap));
}


// ---------------------------------------------------------------------------
// Record operations.

void RefAnim::SetAnim(ReferenceTarget* anim) {
  // A record that tracks nothing yet (every record being made) has no local
  // dependents to move over.
  if (anim_) OverrideLocDep(anim);
  // After OverrideLocDep, which runs while anim_ is still the old animatable; from here on the
  // record no longer knows it.
  ReplaceReference(0, anim);
  lastStep_ = StepSetAnim;
}

bool RefAnim::MakeBare() {
  if (overrideState_ != 0 || hasRareValues_ || anim_) return false;
  // Starts at 1, since slot 0 is anim_, tested above. The kind is asked last, once nothing held
  // here speaks against it.
  for (int i = 1; i < NumRefs(); ++i)
    if (GetReference(i)) return false;
  return MakeKindBare();
}

// Numbers returns a copy, which matters: Assign frees or overwrites the block they are stored in.
// The counts may differ afterwards, as each list keeps its own.
void RefAnim::SetPath(PathNames names) { path_.Assign(names, path_.Numbers()); }

PathNames RefAnim::GetPath() { return path_.Names(); }

void RefAnim::SetPathByNumber(const PathNumbers& numbers, BOOL hold) {
  // Before the write, so that the undo record gets the old numbers. PathByNumberRestore passes
  // FALSE, so an undo makes no undo record of its own.
  if (hold) HoldPathByNumber();
  path_.SetNumbers(numbers);
}

PathNumbers RefAnim::GetPathByNumber() { return path_.Numbers(); }

void RefAnim::SetFlag(int mask, BOOL on, BOOL undoable) {
  SetFlagBits8(this, &overrideState_, static_cast<DWORD>(mask), on, undoable);
}

void RefAnim::Collect(Animatable*) {
  if (!anim_ || IsModified() || TestFlag(Replaced)) return;
  // Asked of the record's own animatable, nearly always while its owner
  // collects with the answers readied: those are used here, without the
  // call to the general question and its checks again.
  LocDepCache* answers = CollectingOwner::AnswersOf(owner_);
  const BOOL locDep = answers && anim_->IsRefTarget() ? IsLocDepAt(anim_, *answers) : IsLocDep(anim_);
  // Not undoable, as the next collect works the bit out again. A modified or replaced record
  // returned above and keeps the bit it had.
  SetFlag(LocDep, locDep, FALSE);
}

void RefAnim::ReleaseExtraRefs() {}

void RefAnim::PostOverride() {}

BOOL RefAnim::IsExactKind() { return KindCode() == 0x10001; }

IOResult RefAnim::LoadChunk(ILoad*) { return IO_OK; }

int RefAnim::KindCode() { return static_cast<int>(ClassID().PartA()); }

ReferenceTarget* RefAnim::GetOwnerTarget() { return owner_ ? owner_->GetReference(0) : nullptr; }

RefNode* RefAnim::GetRefNode() {
  if (!owner_ || owner_->ClassID() != REFNODE_CLASS_ID) return nullptr;
  return dynamic_cast<RefNode*>(owner_);
}

INode* RefAnim::GetNode() {
  RefNode* record = GetRefNode();
  return record ? dynamic_cast<INode*>(record->GetReference(0)) : nullptr;
}

KelvaronsHelper* RefAnim::GetHelper() {
  RefAnimOwner* owner = OwnerLink();
  return owner ? owner->GetOwningHelper() : nullptr;
}

void RefAnim::PreOverrideHook(Tab<INode*>&) {}

RefNode* RefAnim::HelperNotifyAnim(INode* node, const MCHAR* name) {
  RefAnimHelperLink* helper = HelperLink();
  return helper ? helper->AddNodeToReference(node, name) : nullptr;
}

void RefAnim::HelperNotifyName(const MCHAR* name) {
  if (RefAnimHelperLink* helper = HelperLink()) helper->RemoveNameToDelete(name);
}

void RefAnim::MarkModified() {
  // Tested first so that a bit already set is not set undoably again; the owner below is told in
  // either case.
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  // The path goes as copies, so the owner can delete records while it reads them; this record is
  // passed too, as it lies at that very path.
  if (RefAnimOwner* owner = OwnerLink()) owner->DeleteRefAnimsUnderPath(GetPath(), GetPathByNumber(), this);
}

void RefAnim::RegisterWithHelper() {
  if (RefAnimHelperLink* helper = HelperLink()) helper->RegisterRefAnim(this);
}

int RefAnim::GetLocDepStamp() {
  RefAnimHelperLink* helper = HelperLink();
  return helper ? helper->GetLocDepStamp() : 0;
}

BOOL RefAnim::IsPersistReference() {
  RefAnimOwner* owner = OwnerLink();
  return owner ? owner->IsPersistReference() : FALSE;
}

BOOL RefAnim::IsIgnorableChange(PartID partID) {
  constexpr PartID kAllChannels = 0x80003FFF;
  constexpr PartID kMinorChannels = 0x70;
  // Zero is shut out first because it would pass the mask test. 0x30 lies within 0x70 and is
  // ignorable; 0x31 leaves 1 over and depends on the question below.
  if (partID != 0 && (partID == kAllChannels || (partID & ~kMinorChannels) == 0)) return TRUE;
  return IsModifierOperationActive();
}

BOOL RefAnim::IsModified() { return TestFlag(Modified) != 0; }

BOOL RefAnim::IsUnchanged(int) { return !IsModified() && !TestFlag(Replaced); }

void RefAnim::ClothHook() {}

void RefAnim::PrintInfo() {
  MSTR text;
  GetInfo(text);
  the_listener->wputs(L"\n");
  the_listener->wputs(text.data());
  the_listener->flush();
}

MSTR& RefAnim::GetInfo(MSTR& text) {
  MSTR typeName;
  text = L"\nType: ";
  text += GetTypeName(typeName);
  text.Append(L"\nThe Anim Ref: ");
  text += GetDependentsText(anim_);

  // The info text is read while reports are built: resolving the path for it
  // must not change the record's last step.
  const std::int16_t step = lastStep_;
  try {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int subIndex = -1;
    int tabIndex = -1;
    PathNumbers used;
    GetAnimByPath(GetOwnerTarget(), found, parent, subIndex, tabIndex, used);
    // Put back here and in the handler, since GetAnimByPath may have changed it before it threw. A
    // failure costs the text its owner line, not the rest.
    lastStep_ = step;
    if (parent) {
      text.Append(L"\nAnim Owner: ");
      text += GetDependentsText(AsRefTarget(parent));
    }
  } catch (...) {
    lastStep_ = step;
    text.Append(L"\nGetAnimByPath failed.");
  }

  text.Append(L"\nPath: ");
  for (int i = 0; i < path_.NumNames(); ++i) {
    text += WStr(path_.Name(i));
    text.Append(L",");
  }
  text.Append(L"\nPathByN: ");
  for (int i = 0; i < path_.NumNumbers(); ++i) text.AppendFormat(L"%d,", path_.Number(i));

  text.Append(L"\nOverridden State: ");
  if (overrideState_ == 0) {
    text.Append(L"None.");
  } else {
    // In bit order, lowest first: a state of 5 has bits 0 and 2 and reads "Replaced, LocDep, ". A
    // new bit needs its name at its own position.
    static constexpr const MCHAR* kBitNames[] = {L"Replaced, ", L"Modified, ", L"LocDep, ", L"Added, ",
                                                 L"Removed, ",  L"Renamed, ",  L"Toggled, "};
    for (int bit = 0; bit < 7; ++bit)
      if (overrideState_ & (1 << bit)) text.Append(kBitNames[bit]);
  }
  text.Append(L"\nLast Operation: ");
  // The step is itself the id of the string shown for it.
  text.Append(GetString(lastStep_));
  return text;
}

int RefAnim::GetLastOperation() { return lastStep_; }

MSTR& RefAnim::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM); }

MSTR& RefAnim::LoadTypeName(MSTR& text, int id) {
  text = MSTR(GetString(id));
  return text;
}

void RefAnim::WriteNotifyError(const MAXException* inner) {
  MSTR typeName;
  MSTR line(L"\nError Handling Change In ");
  // Already inside a handler: should the type name fail as well, a fixed name stands in and the
  // error line still comes out.
  try {
    GetTypeName(typeName);
  } catch (...) {
    typeName = L"RefAnim";
  }
  line += typeName;
  line.Append(L": ");
  line += inner ? inner->ErrorMessage() : MSTR(L"Unknown Error");
  the_listener->wputs(line.data());
  the_listener->flush();
}

RefAnimOwner* RefAnim::OwnerLink() {
  // The cast runs once per owner, and a failed one is remembered too. Whatever changes owner_ has
  // to clear ownerLinkKnown_, or the old distance would be applied to another object.
  if (!ownerLinkKnown_) {
    RefAnimOwner* link = dynamic_cast<RefAnimOwner*>(owner_);
    KeepOwnerLink(link);
    return link;
  }
  if (ownerLinkOffset_ == kNoOwnerLink) return nullptr;
  // The distance the cast found, from the same owner.
  return std::launder(reinterpret_cast<RefAnimOwner*>(reinterpret_cast<std::byte*>(owner_) + ownerLinkOffset_));
}

RefAnimHelperLink* RefAnim::HelperLink() { return dynamic_cast<RefAnimHelperLink*>(GetHelper()); }

// ---------------------------------------------------------------------------
// The "RefAnim" mixin.

int RefAnim::GetPathSize() { return path_.NumNames(); }

void RefAnim::SetPathSize(int size) {
  if (size < 0) return;
  PathNames names = path_.Names();
  PathNumbers numbers = path_.Numbers();
  // Both lists get the same length here, even where their counts differed before.
  names.SetCount(size);
  numbers.SetCount(size);
  path_.Assign(names, numbers);
}

MSTR RefAnim::GetPathItem(int index) {
  // An index past the end gives an empty name; a negative one reaches Name and throws.
  if (index >= path_.NumNames()) return MSTR();
  return MSTR(path_.Name(index));
}

void RefAnim::SetPathItem(int index, const MCHAR* item) {
  if (index >= path_.NumNames()) return;
  PathNames names = path_.Names();
  names[index] = WStr(item);
  path_.Assign(names, path_.Numbers());
}

int RefAnim::GetPathByNumberItem(int index) {
  if (index >= path_.NumNumbers()) return -1;
  return path_.Number(index);
}

void RefAnim::SetPathByNumberItem(int index, int item) {
  if (index >= path_.NumNumbers()) return;
  PathNumbers numbers = path_.Numbers();
  numbers[index] = item;
  // The count is unchanged, so the numbers are overwritten in place. No undo record is made on
  // this way.
  path_.SetNumbers(numbers);
}

// ---------------------------------------------------------------------------
// Free functions.

void FindRefAnimsOf(Animatable* anim, Tab<RefAnim*>& records) {
  auto* target = AsRefTarget(anim);
  if (!target) return;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    // The super class sorts out other dependents before any cast to a record.
    if (maker->SuperClassID() != REFANIM_SUPER_CLASS_ID) continue;
    RefAnim* record = AsRefAnim(maker);
    // A record may depend on the target through another slot, so slot 0 decides. Matches are added
    // to what the list already holds.
    if (record && record->GetAnim() == target) records.Append(record);
  }
}

BOOL HasRefAnims(Animatable* anim) {
  Tab<RefAnim*> records;
  FindRefAnimsOf(anim, records);
  return records.Count() > 0;
}

ReferenceTarget* AsRefTarget(Animatable* anim) {
  // One cast: whatever is a target is a maker too.
  ReferenceTarget* target = anim ? anim->AsReferenceTarget() : nullptr;
  return target && target->IsRefMaker() && target->IsRefTarget() ? target : nullptr;
}

// The caller must set it back to FALSE, or modified records go on refusing transfers during later
// loads.
void SetTransferInProgress(BOOL value) { transferInProgress = value; }

ClassDesc2* GetRefAnimDesc() {
  // Made at the first call and kept, so callers get the same descriptor each time.
  static RefAnimClassDesc desc;
  return &desc;
}
