/*
 * Learns which slots of a multi-material were changed locally and replays those changes on the
 * reloaded material. NotifyRefChanged sorts a parameter change into one of four lists (materials,
 * ids, names, states), each entry tagged with its slot, and numMtls_ holds a changed slot count or
 * stays negative. Reference 0 is the material, 1 its parameter block, and 2 + e the material of
 * entry e, so an entry has to exist before its reference is set. Override sets the count first,
 * then writes the entries, and binds last, which renews the snapshot that later material
 * assignments are compared with.
 */
#include "handlers/objects/RefAnimMultiSubMtl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "mtl/MtlBase.h"
#include "params/IParamBlock2.h"
#include "script/Listener.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"
#include "util/RecordIdentity.h"

#include <algorithm>
#include <new>

namespace {

class RefAnimMultiSubMtlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimMultiSubMtlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MULTI_SUB_MTL, L"RefAnimMultiSubMtl", REFANIM_SUPER_CLASS_ID,
                           RefAnimMultiSubMtl::kClassID) {}
  // Returns null when the allocation fails. The cast to Animatable* fixes which base address the
  // void* carries.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMultiSubMtl()); }
};

constexpr Class_ID kMultiMtlClassID(0x200, 0);
// These ids address the material's own parameter block and must match its layout: kSubMtls holds
// references, kNames strings, kStates and kIDs ints.
constexpr ParamID kSubMtls = 0;
constexpr ParamID kStates = 1;
constexpr ParamID kNames = 2;
constexpr ParamID kIDs = 3;

// A loaded count only reserves room; a damaged file must not make the
// reservation fail.
constexpr int kMaxReservedEntries = 4096;

// An empty slot and a target that is not a Mtl both give null.
Mtl* SubMtlOf(IParamBlock2* block, int index) {
  return dynamic_cast<Mtl*>(block->GetReferenceTarget(kSubMtls, 0, index));
}

// Returns null when the slot has no entry. The pointer leads into the vector, so it is good only
// until the next push_back.
template <class Entry>
Entry* EntryOfSlot(std::vector<Entry>& entries, int slot) {
  for (Entry& e : entries)
    if (e.slot == slot) return &e;
  return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// References.

RefTargetHandle RefAnimMultiSubMtl::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(i);
  if (i == 1) return block_;
  const auto entry = static_cast<std::size_t>(i - 2);
  return entry < mtls_.size() ? mtls_[entry].mtl : nullptr;
}

void RefAnimMultiSubMtl::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) {
    RefAnim::SetReference(i, rtarg);
  } else if (i == 1) {
    block_ = dynamic_cast<IParamBlock2*>(rtarg);
    if (!block_) return;
    const int count = block_->Count(kSubMtls);
    // The snapshot is rebuilt whenever a block is set; it is the state from which LearnSubMtl
    // tells a new material from the old one. A negative count is treated as no slots.
    snapshot_.assign(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    for (int s = 0; s < count; ++s) snapshot_[static_cast<std::size_t>(s)] = SubMtlOf(block_, s);
  } else if (const auto entry = static_cast<std::size_t>(i - 2); entry < mtls_.size()) {
    // An index without an entry is ignored, so code that adds a changed material must push the
    // entry before it sets the reference.
    mtls_[entry].mtl = dynamic_cast<Mtl*>(rtarg);
  }
}

// The material is held only while Replaced or LocDep, and the block never. Materials of changed
// slots always count, since the entry's reference is what Override writes back.
BOOL RefAnimMultiSubMtl::IsRealDependency(ReferenceTarget* target) {
  if (target && target == GetAnim()) return TestFlag(Replaced | LocDep) != 0;
  if (target && target == block_) return FALSE;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Learning.

void RefAnimMultiSubMtl::MarkChanged() {
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
}

void RefAnimMultiSubMtl::LearnSubMtl(int index) {
  const int count = block_->Count(kSubMtls);
  // A changed count is learnt before the slot. Going from 10 to 12 slots with index 11 sets
  // numMtls_ to 12 and adds two null snapshot entries; slot 11 is then compared with null, so it
  // gets an entry only if it holds a material.
  if (count != static_cast<int>(snapshot_.size())) {
    numMtls_ = count;
    snapshot_.resize(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    MarkChanged();
  }
  // After the table has shrunk, the reported index can lie past its end; the new count is then all
  // there is to learn.
  if (index >= count) return;
  Mtl* sub = SubMtlOf(block_, index);
  // The slot's own material assigned again is no change.
  if (sub == snapshot_[static_cast<std::size_t>(index)]) return;
  snapshot_[static_cast<std::size_t>(index)] = sub;
  // An existing entry is updated in place, so a slot has one entry with its latest material.
  for (std::size_t e = 0; e < mtls_.size(); ++e) {
    if (mtls_[e].slot != index) continue;
    ReplaceReference(2 + static_cast<int>(e), sub);
    return;
  }
  // The entry goes in with a null material, and the reference fills it. For the first entry the
  // size is now 1, which gives reference 2, the same number that GetReference maps back to entry
  // 0.
  mtls_.push_back({nullptr, index});
  ReplaceReference(1 + static_cast<int>(mtls_.size()), sub);
  MarkChanged();
}

// Handles names, states and ids alike: an entry for the slot takes the new value, and only a slot
// without one gets a new entry and reaches MarkChanged.
void RefAnimMultiSubMtl::LearnSlotValue(ParamID id, int index) {
  if (index >= block_->Count(id)) return;
  if (id == kNames) {
    const MCHAR* text = block_->GetStr(kNames, 0, index);
    // An unset name is kept as an empty string.
    const MSTR name(text ? text : L"");
    for (auto& entry : names_) {
      if (entry->slot != index) continue;
      entry->name = name;
      return;
    }
    names_.push_back(std::make_unique<ChangedName>(ChangedName{name, index}));
  } else {
    const int value = block_->GetInt(id, 0, index);
    if (id == kStates) {
      if (ChangedState* entry = EntryOfSlot(states_, index)) {
        entry->state = value;
        return;
      }
      states_.push_back({value, index});
    } else {
      if (ChangedID* entry = EntryOfSlot(ids_, index)) {
        entry->id = value;
        return;
      }
      ids_.push_back({value, index});
    }
  }
  MarkChanged();
}

RefResult RefAnimMultiSubMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                               BOOL) {
  try {
    // Undo and redo are learnt too: the record follows what the block holds.
    if (GetOperationState() != Idle || !block_ || hTarget != block_ || message != REFMSG_CHANGE) return REF_STOP;
    int index = -1;
    const ParamID id = block_->LastNotifyParamID(index);
    // A change that names no parameter or no table element cannot be tied to a slot.
    if (id < 0 || index < 0) return REF_STOP;
    if (id == kSubMtls) LearnSubMtl(index);
    else if (id == kStates || id == kNames || id == kIDs) LearnSlotValue(id, index);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

// ---------------------------------------------------------------------------
// Record operations.

void RefAnimMultiSubMtl::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  // Setting reference 1 also renews the snapshot, through SetReference.
  if (ReferenceTarget* mtl = GetAnim()) ReplaceReference(1, mtl->GetParamBlock(0));
}

void RefAnimMultiSubMtl::Override(Animatable* root) {
  // Only Replaced is left to the base class. A Modified record is handled below, because it holds
  // single slots and not a whole material to put back.
  if (TestFlag(Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // If the path leads nowhere or to another class of material, nothing is written and the record
  // keeps its entries.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found || found->ClassID() != kMultiMtlClassID)
    return;
  ReferenceTarget* mtl = AsRefTarget(found);
  if (!mtl) return;
  IParamBlock2* block = mtl->GetParamBlock(0);
  if (TestFlag(Modified) && block) {
    int count = block->Count(kSubMtls);
    // The count comes first because slots added locally do not exist in the file's table: with 10
    // slots in the file and numMtls_ 12, an entry for slot 11 can be written only after SetCount.
    // Without a changed count the file's own number is the limit, so 8 slots there drop an entry
    // for slot 9.
    if (numMtls_ >= 0) {
      block->SetCount(kSubMtls, numMtls_);
      count = numMtls_;
    }
    // Entries of slots the reloaded material no longer has are skipped.
    for (const ChangedMtl& e : mtls_)
      if (e.slot < count) block->SetValue(kSubMtls, 0, e.mtl, e.slot);
    for (const ChangedID& e : ids_)
      if (e.slot < count) block->SetValue(kIDs, 0, e.id, e.slot);
    for (const auto& e : names_)
      if (e->slot < count) block->SetValue(kNames, 0, e->name.data(), e->slot);
    for (const ChangedState& e : states_)
      if (e.slot < count) block->SetValue(kStates, 0, e.state, e.slot);
  }
  // Binding after the writes lets the snapshot start with the record's own materials in place.
  SetAnim(mtl);
  SetPathByNumber(used, FALSE);
}

// ---------------------------------------------------------------------------
// Files and copies.

IOResult RefAnimMultiSubMtl::Save(ISave* isave) {
  // Each list is written as a count followed by one chunk per entry; empty lists and an unchanged
  // count write nothing.
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res == IO_OK && numMtls_ >= 0) res = WriteInts(isave, kNumMtlsChunk, {numMtls_});
  if (res == IO_OK && !mtls_.empty()) {
    // Only slots are stored here, as the materials are references. The order must hold, because
    // entry e has to come back as the owner of reference 2 + e.
    res = WriteInts(isave, kMtlCountChunk, {static_cast<int>(mtls_.size())});
    for (const ChangedMtl& e : mtls_)
      if (res == IO_OK) res = WriteInts(isave, kMtlChunk, {e.slot});
  }
  if (res == IO_OK && !ids_.empty()) {
    res = WriteInts(isave, kIDCountChunk, {static_cast<int>(ids_.size())});
    for (const ChangedID& e : ids_)
      if (res == IO_OK) res = WriteInts(isave, kIDChunk, {e.id, e.slot});
  }
  if (res == IO_OK && !names_.empty()) {
    res = WriteInts(isave, kNameCountChunk, {static_cast<int>(names_.size())});
    for (const auto& e : names_) {
      // Stops before another chunk is opened once a write has failed.
      if (res != IO_OK) break;
      isave->BeginChunk(kNameChunk);
      isave->BeginChunk(0x00);
      res = isave->WriteWString(e->name.data());
      isave->EndChunk();
      if (res == IO_OK) res = WriteInts(isave, 0x01, {e->slot});
      isave->EndChunk();
    }
  }
  if (res == IO_OK && !states_.empty()) {
    res = WriteInts(isave, kStateCountChunk, {static_cast<int>(states_.size())});
    for (const ChangedState& e : states_)
      if (res == IO_OK) res = WriteInts(isave, kStateChunk, {e.state, e.slot});
  }
  return res;
}

IOResult RefAnimMultiSubMtl::LoadEntryChunk(ILoad* iload, USHORT id) {
  int first = 0;
  int second = 0;
  switch (id) {
  case kBaseChunksWrapper: return RefAnim::Load(iload);
  case kNumMtlsChunk: return ReadInt(iload, numMtls_);
  case kMtlCountChunk:
  case kIDCountChunk:
  case kNameCountChunk:
  case kStateCountChunk: {
    const IOResult res = ReadInt(iload, first);
    // The count only sizes the reservation: 1000000 reserves 4096 and -5 reserves none, while the
    // entries come from their own chunks.
    const auto room = static_cast<std::size_t>(std::clamp(first, 0, kMaxReservedEntries));
    if (res != IO_OK) return res;
    if (id == kMtlCountChunk) mtls_.reserve(room);
    else if (id == kIDCountChunk) ids_.reserve(room);
    else if (id == kNameCountChunk) names_.reserve(room);
    else states_.reserve(room);
    return res;
  }
  case kMtlChunk: {
    const IOResult res = ReadInt(iload, first);
    // The null entry makes a place for the material, which SetReference fills in when the
    // references are restored.
    if (res == IO_OK) mtls_.push_back({nullptr, first});
    return res;
  }
  case kIDChunk:
  case kStateChunk: {
    IOResult res = ReadInt(iload, first);
    if (res == IO_OK) res = ReadInt(iload, second);
    if (res != IO_OK) return res;
    // The value was written before the slot, and the entry's members stand in the same order.
    if (id == kIDChunk) ids_.push_back({first, second});
    else states_.push_back({first, second});
    return res;
  }
  case kNameChunk: {
    // The first sub-chunk is the name, the second the slot.
    auto entry = std::make_unique<ChangedName>();
    IOResult res = iload->OpenChunk();
    if (res != IO_OK) return res;
    wchar_t* text = nullptr;
    res = iload->ReadWStringChunk(&text);
    if (res == IO_OK) entry->name = MSTR(text);
    // Closed before the read result is looked at, so a failed read does not leave the sub-chunk
    // open. The slot's sub-chunk below is treated the same way.
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
    res = iload->OpenChunk();
    if (res != IO_OK) return res;
    res = ReadInt(iload, entry->slot);
    const IOResult closedSlot = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closedSlot != IO_OK) return closedSlot;
    // Added only when both name and slot were read, so no half-filled entry gets into the list.
    names_.push_back(std::move(entry));
    return IO_OK;
  }
  default: return IO_OK;
  }
}

IOResult RefAnimMultiSubMtl::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    res = LoadEntryChunk(iload, iload->CurChunkID());
    if (res == IO_OK) res = iload->CloseChunk();
    if (res != IO_OK) break;
  }
  if (res == IO_END) return IO_OK;
  // A failed load leaves no partial set of changes behind: the count goes back to unchanged and
  // the lists are emptied.
  numMtls_ = -1;
  ClearEntries();
  return res;
}

void RefAnimMultiSubMtl::ClearEntries() {
  // References are released while the entries still exist, because GetReference and SetReference
  // reach the targets through them. Clearing mtls_ first would leave dependencies that the record
  // can no longer find.
  for (int i = static_cast<int>(mtls_.size()) - 1; i >= 0; --i)
    if (mtls_[static_cast<std::size_t>(i)].mtl) DeleteReference(2 + i);
  mtls_.clear();
  ids_.clear();
  names_.clear();
  states_.clear();
}

ReferenceTarget* RefAnimMultiSubMtl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMultiSubMtl;
  BaseClone(this, copy, remap);
  copy->numMtls_ = numMtls_;
  copy->ids_ = ids_;
  copy->states_ = states_;
  // Names are held by unique_ptr, so each one is copied into a new object and the two records
  // share none.
  for (const auto& e : names_) copy->names_.push_back(std::make_unique<ChangedName>(*e));
  for (const ChangedMtl& e : mtls_) {
    copy->mtls_.push_back({nullptr, e.slot});
    // The copy refers to the same materials as this record, not to clones from the remap. As in
    // LearnSubMtl, the entry is pushed first and the reference follows.
    copy->ReplaceReference(1 + static_cast<int>(copy->mtls_.size()), e.mtl);
  }
  return copy;
}

// ---------------------------------------------------------------------------
// Reports.

MSTR& RefAnimMultiSubMtl::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  // A negative number means that the slot count was not changed locally.
  text.AppendFormat(L"\nNumMtls: %d", numMtls_);
  text.Append(L"\nChanged Mtls: ");
  for (const ChangedMtl& e : mtls_) text.AppendFormat(L"%d(%d), ", RecordIdentity(e.mtl), e.slot);
  text.Append(L"\nChanged IDs: ");
  // Entries print as value(slot): id 7 in slot 2 appears as 7(2).
  for (const ChangedID& e : ids_) text.AppendFormat(L"%d(%d), ", e.id, e.slot);
  text.Append(L"\nChanged Names: ");
  for (const auto& e : names_) text.AppendFormat(L"%s(%d), ", e->name.data(), e->slot);
  text.Append(L"\nChanged States: ");
  for (const ChangedState& e : states_) text.AppendFormat(L"%d(%d), ", e.state, e.slot);
  return text;
}

void RefAnimMultiSubMtl::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  // Flushing pushes the buffered text out to the listener at once.
  the_listener->flush();
}

MSTR& RefAnimMultiSubMtl::GetTypeName(MSTR& text) {
  return LoadTypeName(text, IDS_CLASS_REFANIM_MULTI_SUB_MTL);
}

ClassDesc2* GetRefAnimMultiSubMtlDesc() {
  // Built on the first call; later calls return the same descriptor.
  static RefAnimMultiSubMtlClassDesc desc;
  return &desc;
}
