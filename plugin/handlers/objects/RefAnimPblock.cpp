/*
 * Keeps a user's edits to an older parameter block alive across reloads of the merged file.
 * NotifyRefChanged learns an edit from the bound block and has CaptureParam store the value in
 * entries_, the list shared by undo, copying, saving and display. Override later finds the
 * reloaded block by path, has ApplyParam write the stored values into it and then binds the record
 * to it. Save and Load carry entries_ through the scene file as a count chunk followed by one
 * chunk per entry.
 */
#include "handlers/objects/RefAnimPblock.h"

#include "anim/Control.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/objects/PblockParamRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/IParamBlock.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <algorithm>
#include <new>

namespace {

class RefAnimPblockClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPblockClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PBLOCK, L"RefAnimPblock", REFANIM_SUPER_CLASS_ID,
                           RefAnimPblock::kClassID) {}
  // The cast to Animatable comes before the conversion to void*, so a caller that casts back to
  // Animatable gets the right address. A failed allocation gives null instead of an exception.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPblock()); }
};

// A loaded count only reserves room: a damaged file must not make the
// reservation itself fail.
constexpr int kMaxReservedEntries = 4096;

// The controller test of numbers: an entry animated by a controller with
// sub-animatables is the file's animation, which a kept value must not
// flatten.
bool HasCompoundController(IParamBlock* block, int index) {
  // A controller without sub-animatables does not count, so such a parameter still receives its
  // kept value.
  Control* control = block->GetController(index);
  return control && control->NumSubs() != 0;
}

} // namespace

// Refusing keeps this reference out of moves like RefAnimPblock2::OverrideLocDep, which repoints
// only references that allow it; Override does the rebinding here.
BOOL RefAnimPblock::CanTransferReference(int) { return FALSE; }

BOOL RefAnimPblock::IsRealDependency(ReferenceTarget*) { return TestFlag(LocDep) != 0; }

// The pointer goes into the vector, so it is good only until entries_ grows or is cleared.
PblockParam* RefAnimPblock::FindEntry(int index) {
  for (PblockParam& entry : entries_)
    if (entry.index == index) return &entry;
  return nullptr;
}

RefResult RefAnimPblock::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                          BOOL) {
  if (message != REFMSG_CHANGE || GetOperationState() != Idle || IsHoldRestoring()) return REF_STOP;
  auto* block = dynamic_cast<IParamBlock*>(GetAnim());
  if (!block || hTarget != GetAnim()) return REF_STOP;
  try {
    // Set before the index is examined, so a change without a usable index or on an animated
    // parameter marks the record but adds no entry.
    if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
    const int index = block->LastNotifyParamNum();
    if (index < 0 || block->GetController(index)) return REF_STOP;
    if (PblockParam* entry = FindEntry(index)) {
      // The undo record is built before the capture, while the entry still holds its earlier
      // value.
      if (theHold.Holding()) theHold.Put(new PblockParamRestore(this, *entry));
      CaptureParam(*entry, block);
    } else {
      // Likewise built before the push_back, while the list is still without the new entry.
      if (theHold.Holding()) theHold.Put(new ParamArrayRestore(this));
      PblockParam added;
      added.index = index;
      CaptureParam(added, block);
      entries_.push_back(added);
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimPblock::CaptureParam(PblockParam& entry, IParamBlock* block) {
  // An index the block does not have leaves the entry's earlier value as it was.
  if (entry.index < 0 || entry.index >= block->NumParams()) return;
  switch (block->GetParameterType(entry.index)) {
  case TYPE_FLOAT:
    entry.value[0] = block->GetFloat(entry.index, 0);
    entry.value[1] = entry.value[2] = 0.0f;
    break;
  case TYPE_INT:
  case TYPE_BOOL:
    entry.value[0] = static_cast<float>(block->GetInt(entry.index, 0));
    entry.value[1] = entry.value[2] = 0.0f;
    break;
  case TYPE_RGBA: {
    const Color c = block->GetColor(entry.index, 0);
    entry.value[0] = c.r;
    entry.value[1] = c.g;
    entry.value[2] = c.b;
    break;
  }
  case TYPE_POINT3: {
    const Point3 p = block->GetPoint3(entry.index, 0);
    entry.value[0] = p.x;
    entry.value[1] = p.y;
    entry.value[2] = p.z;
    break;
  }
  default: break;
  }
}

void RefAnimPblock::ApplyParam(const PblockParam& entry, IParamBlock* block) {
  if (entry.index < 0 || entry.index >= block->NumParams()) return;
  const int i = entry.index;
  // The value goes by the type the reloaded block reports.
  switch (block->GetParameterType(i)) {
  case TYPE_FLOAT:
    // The equality test comes first, so a parameter that already matches is neither examined for a
    // controller nor written.
    if (block->GetFloat(i, 0) == entry.value[0] || HasCompoundController(block, i)) return;
    block->SetValue(i, 0, entry.value[0]);
    break;
  case TYPE_INT:
  case TYPE_BOOL: {
    // An edited 16777217 was captured as 16777216.0f, so 16777216 is what gets compared and
    // written here.
    const int kept = static_cast<int>(entry.value[0]);
    if (block->GetInt(i, 0) == kept || HasCompoundController(block, i)) return;
    block->SetValue(i, 0, kept);
    break;
  }
  case TYPE_RGBA: {
    const Color kept(entry.value[0], entry.value[1], entry.value[2]);
    if (block->GetColor(i, 0) == kept) return;
    block->SetValue(i, 0, kept);
    break;
  }
  case TYPE_POINT3: {
    const Point3 kept(entry.value[0], entry.value[1], entry.value[2]);
    if (block->GetPoint3(i, 0) == kept) return;
    block->SetValue(i, 0, kept);
    break;
  }
  default: break;
  }
}

void RefAnimPblock::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // A path that leads nowhere, or below to something other than a parameter block, leaves the
  // record bound as it was with its entries intact.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used)) return;
  auto* fresh = found && found->SuperClassID() == PARAMETER_BLOCK_CLASS_ID ? dynamic_cast<IParamBlock*>(found)
                                                                            : nullptr;
  if (!fresh) return;
  if (TestFlag(Modified))
    for (const PblockParam& entry : entries_) ApplyParam(entry, fresh);
  SetAnim(fresh);
  SetPathByNumber(used, FALSE);
}

ReferenceTarget* RefAnimPblock::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPblock;
  BaseClone(this, copy, remap);
  copy->entries_ = entries_;
  return copy;
}

IOResult RefAnimPblock::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  isave->BeginChunk(kCountChunk);
  res = WriteValue(isave, static_cast<int>(entries_.size()));
  // Chunks are closed even after a failed write, so that BeginChunk and EndChunk stay paired.
  isave->EndChunk();
  for (const PblockParam& entry : entries_) {
    if (res != IO_OK) break;
    isave->BeginChunk(kEntryChunk);
    res = WriteValue(isave, entry.index);
    // Three floats are written whatever the parameter's type, so Load can read an entry without
    // knowing the block.
    for (int k = 0; k < 3 && res == IO_OK; ++k) res = WriteValue(isave, entry.value[k]);
    isave->EndChunk();
  }
  return res;
}

IOResult RefAnimPblock::Load(ILoad* iload) {
  IOResult res;
  bool indexFailed = false;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kCountChunk: {
      int count = 0;
      res = ReadValue(iload, count);
      // A count of -5 reserves nothing and one of 1000000 reserves 4096; the entries themselves
      // come from their own chunks, and push_back grows past the reservation.
      if (res == IO_OK) entries_.reserve(static_cast<std::size_t>(std::clamp(count, 0, kMaxReservedEntries)));
      break;
    }
    case kEntryChunk: {
      PblockParam entry;
      res = ReadValue(iload, entry.index);
      indexFailed = res != IO_OK;
      for (int k = 0; k < 3 && res == IO_OK; ++k) res = ReadValue(iload, entry.value[k]);
      if (res == IO_OK) entries_.push_back(entry);
      break;
    }
    // An unknown chunk leaves res at IO_OK, so it is closed and skipped.
    default: break;
    }
    // The chunk is closed even when its read failed, and the read's error takes precedence over
    // the one from closing.
    const IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res == IO_END) return IO_OK;
  if (!indexFailed) entries_.clear();
  return res;
}

void RefAnimPblock::PrintInfo() {
  MSTR text;
  GetInfo(text);
  the_listener->wputs(L"\n");
  the_listener->wputs(text.data());
  the_listener->wputs(L"\n");
  the_listener->flush();
}

MSTR& RefAnimPblock::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\nOverridden Params: ");
  // Entries at 3 and 7 print as "3,7,", in the order they were first edited.
  for (const PblockParam& entry : entries_) text.AppendFormat(L"%d,", entry.index);
  return text;
}

MSTR& RefAnimPblock::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PBLOCK); }

ClassDesc2* GetRefAnimPblockDesc() {
  static RefAnimPblockClassDesc desc;
  return &desc;
}
