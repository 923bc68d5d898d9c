#include "handlers/objects/RefAnimPblock2.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/objects/Param2ArrayRestore.h"
#include "handlers/objects/Pblock2ParamList.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/IParamBlock2.h"
#include "params/ParamBlockDesc2.h"
#include "records/RefAnimOwner.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/AnimNames.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"
#include "util/StepLabels.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

class RefAnimPblock2ClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPblock2ClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PBLOCK2, L"RefAnimPblock2", REFANIM_SUPER_CLASS_ID,
                           RefAnimPblock2::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPblock2(0)); }
};

constexpr int kTabFlag = 0x800;
constexpr int kReadOnlyFlag = 0x8000;
constexpr int kOwnersRefFlag = 0x200;
constexpr int kTexmapType = 15;
constexpr RefMessage kReferenceTransferMessage = 0x102;
constexpr PartID kAllPartsButDisplay = 0x800037FF;

// The entries of a parameter: its table's count, one for a plain value.
int EntryCount(IParamBlock2* block, ParamID id) {
  return (block->GetParameterType(id) & kTabFlag) ? block->Count(id) : 1;
}

// The first position from from on, below end (within desc), whose parameter
// is a table or a reference; end when there is none. The definitions from
// from on are read in a row, without a check of each position: the
// description covers every position below end.
int NextSnapshotParam(ParamBlockDesc2* desc, int from, int end) {
  if (from >= end) return from;
  const ParamDef* def = &desc->GetParamDefByIndex(from);
  for (; from < end; ++from, ++def) {
    const int type = def->type;
    if ((type & kTabFlag) || RefAnimPblock2::IsRefParamType(type)) break;
  }
  return from;
}

} // namespace

RefAnimPblock2::RefAnimPblock2(BYTE mode) : TabResizeOverride(mode) {}

RefAnimPblock2::~RefAnimPblock2() {
  // The base destructor only sees reference 0: the owner must be let go
  // while this record still answers for reference 1.
  DeleteAllRefsFromMe();
  ClearParamList(OverriddenParams);
  ClearParamList(OverriddenTabs);
}

IParamBlock2* RefAnimPblock2::Block() {
  Animatable* anim = GetAnim();
  return anim ? static_cast<IParamBlock2*>(anim->GetInterface(I_PARAMBLOCK2)) : nullptr;
}

RefAnimPblock2::RefTab* RefAnimPblock2::Snapshot(int paramIndex) {
  if (paramIndex < 0 || paramIndex >= static_cast<int>(RefSnapshot.size())) return nullptr;
  return RefSnapshot[static_cast<std::size_t>(paramIndex)].get();
}

// ---------------------------------------------------------------------------
// References.

BOOL RefAnimPblock2::CanTransferReference(int) { return FALSE; }

RefTargetHandle RefAnimPblock2::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(0);
  return i == 1 ? owner_ : nullptr;
}

void RefAnimPblock2::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) {
    RefAnim::SetReference(0, rtarg);
    if (auto* block = rtarg ? static_cast<IParamBlock2*>(rtarg->GetInterface(I_PARAMBLOCK2)) : nullptr) SnapshotRefs(block);
    return;
  }
  if (i == 1) owner_ = rtarg;
}

BOOL RefAnimPblock2::IsRealDependency(ReferenceTarget* target) {
  if (target && target == GetAnim()) return FALSE;
  return TestFlag(LocDep) != 0;
}

// ---------------------------------------------------------------------------
// Change detection.

RefResult RefAnimPblock2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  if (message != REFMSG_CHANGE || !hTarget || hTarget != GetAnim()) return REF_STOP;
  try {
    if (IParamBlock2* block = Block()) return LearnChange(block);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

RefResult RefAnimPblock2::LearnChange(IParamBlock2* block) {
  int tabIndex = 0;
  const ParamID id = block->LastNotifyParamID(tabIndex);
  const int index = block->IDtoIndex(id);
  if (index < 0) return REF_STOP;
  const ParamDef& def = block->GetParamDef(id);
  if ((def.flags & kReadOnlyFlag) || def.int_name.isNull()) return REF_STOP;
  const int type = block->GetParameterType(id);
  const bool isTab = (type & kTabFlag) != 0;
  const bool countChanged = isTab && index < TabCounts.Count() && TabCounts[index] != block->Count(id);

  if (GetOperationState() != Idle) {
    // Only the snapshots follow the block while the plug-in itself works.
    if (countChanged) {
      SnapshotTabCount(block, id, index);
      return REF_STOP;
    }
    if (isTab && tabIndex < 0) return REF_STOP;
    if (!isTab) tabIndex = 0;
    RefTab* snapshot = Snapshot(index);
    if (snapshot && snapshot->Count() > tabIndex && GetPblockOwner(block))
      (*snapshot)[tabIndex] = block->GetReferenceTarget(id, 0, tabIndex);
    return REF_STOP;
  }

  if (isTab) {
    if (countChanged && HandleTabResize(block, id, index, type & ~kTabFlag)) return REF_STOP;
    if (tabIndex < 0) return REF_STOP;
  } else {
    tabIndex = 0;
  }

  RefTab* snapshot = Snapshot(index);
  if (snapshot && snapshot->Count() > tabIndex) {
    if (!GetPblockOwner(block)) return REF_STOP;
    ReferenceTarget* current = block->GetReferenceTarget(id, 0, tabIndex);
    // The same target: the change happened inside the referenced object,
    // which its own records follow.
    if (current == (*snapshot)[tabIndex]) return REF_STOP;
    if (IsHoldRestoring()) {
      // An undone map assignment: the owner's tree is out of date.
      if ((type & ~kTabFlag) == kTexmapType)
        if (auto* owner = dynamic_cast<RefAnimOwner*>(GetOwner())) owner->MarkDirty();
    } else {
      if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
      RecordRefOverride(id, isTab ? tabIndex : -1);
    }
    // The owner's records may have re-made the snapshots meanwhile.
    if (RefTab* again = Snapshot(index); again && again->Count() > tabIndex) (*again)[tabIndex] = current;
    return REF_STOP;
  }

  // An animated entry is the file's (or the user's) animation, not a value.
  if (block->GetController(id, tabIndex)) return REF_STOP;
  if (!TestFlag(Modified) && !IsHoldRestoring()) SetFlag(Modified, TRUE, TRUE);
  AddOverriddenParam(id, tabIndex);
  return REF_STOP;
}

void RefAnimPblock2::AddOverriddenParam(ParamID id, int tabIndex) {
  IParamBlock2* block = Block();
  if (!block) return;
  for (Pblock2Param* record : OverriddenParams) {
    if (record->GetParamID() == id && record->GetTabIndex() == tabIndex) {
      record->Capture(block);
      return;
    }
  }
  // An undo or redo brings records back through their own undo records.
  if (IsHoldRestoring()) return;
  Pblock2Param* record = MakeParamRecord(this, id, tabIndex);
  if (!record) return;
  if (theHold.Holding()) theHold.Put(new Param2ArrayRestore(this, Param2ArrayRestore::Which::Params, record));
  OverriddenParams.Append(record);
}

void RefAnimPblock2::RecordRefOverride(ParamID id, int tabIndex) {
  IParamBlock2* block = Block();
  auto* owner = dynamic_cast<RefAnimOwner*>(GetOwner());
  if (!block || !owner || !GetPblockOwner(block)) return;
  ReferenceTarget* target = block->GetReferenceTarget(id, 0, tabIndex < 0 ? 0 : tabIndex);
  PathNames names = GetPath();
  PathNumbers numbers = GetPathByNumber();
  names.Append(WStr(GetParamName(block, id)));
  numbers.Append(block->IDtoIndex(id) + 1);
  if (tabIndex >= 0) {
    names.Append(WStr(GetString(IDS_PATH_TAB_ITEM)));
    numbers.Append(tabIndex);
  }
  owner->AddSubAnimRefAnims(target, block, names, numbers, TRUE, TRUE);
  owner->RebuildSubAnimTree();
}

BOOL RefAnimPblock2::HandleTabResize(IParamBlock2* block, ParamID id, int paramIndex, int baseType) {
  if (IsHoldRestoring()) {
    SnapshotTabCount(block, id, paramIndex);
    return FALSE;
  }
  switch (TabResizeOverride) {
  case 0:
    SnapshotTabCount(block, id, paramIndex);
    ReattachToParent();
    return TRUE;
  case 1: {
    TabParam* kept = nullptr;
    for (Pblock2Param* record : OverriddenTabs)
      if (record->GetParamID() == id) kept = dynamic_cast<TabParam*>(record);
    if (kept) {
      kept->Capture(block);
    } else {
      kept = new TabParam(GetParamName(block, id), id, -1);
      kept->Capture(block);
      if (theHold.Holding()) theHold.Put(new Param2ArrayRestore(this, Param2ArrayRestore::Which::Tabs, kept));
      OverriddenTabs.Append(kept);
    }
    const int count = block->Count(id);
    for (int entry = 0; entry < count; ++entry) {
      if (IsRefParamType(baseType)) RecordRefOverride(id, entry);
      else AddOverriddenParam(id, entry);
    }
    SnapshotTabCount(block, id, paramIndex);
    if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
    return TRUE;
  }
  case 2:
    SnapshotTabCount(block, id, paramIndex);
    return FALSE;
  default:
    return FALSE;
  }
}

// Out of line, as the snapshot itself: a block's binding keeps no room
// for what most blocks never have.
[[gnu::noinline]] void RefAnimPblock2::ForgetSnapshots() {
  RefSnapshot.clear();
  TabCounts.ZeroCount();
}

void RefAnimPblock2::SnapshotRefs(IParamBlock2* block) {
  if (!RefSnapshot.empty() || !TabCounts.empty()) ForgetSnapshots();
  if (!block || !block->GetOwner()) return;
  // Both tables are made at the first parameter that needs them: most
  // blocks have no table and no reference parameters, and stay without.
  // Each parameter's definition is read by its position in the block's
  // description: every record of a parameter block is bound here, and
  // asking the block by id searched the description once per parameter. A
  // position the description does not cover has no type, as before.
  ParamBlockDesc2* desc = block->GetDesc();
  const int n = block->NumParams();
  const int described = desc ? std::min(n, desc->Count()) : 0;
  const int first = NextSnapshotParam(desc, 0, described);
  if (first < described) SnapshotParams(block, desc, n, described, first);
}

// Out of line: most blocks bound have nothing to snapshot, and their
// binding, with the search for the first parameter inline, then keeps
// nothing of the snapshot's loop in its registers.
[[gnu::noinline]] void RefAnimPblock2::SnapshotParams(IParamBlock2* block, ParamBlockDesc2* desc, int n,
                                                      int described, int first) {
  for (int i = first; i < described; i = NextSnapshotParam(desc, i + 1, described)) {
    const ParamDef& def = desc->GetParamDefByIndex(i);
    const ParamID id = def.ID;
    const int type = def.type;
    if (type & kTabFlag) {
      if (TabCounts.Count() == 0) TabCounts.SetCount(n);
      TabCounts[i] = block->Count(id);
    }
    if (!IsRefParamType(type & ~kTabFlag)) continue;
    if (RefSnapshot.empty()) RefSnapshot.resize(static_cast<std::size_t>(n));
    auto snapshot = std::make_unique<RefTab>();
    const int count = EntryCount(block, id);
    for (int entry = 0; entry < count; ++entry) snapshot->Append(block->GetReferenceTarget(id, 0, entry));
    RefSnapshot[static_cast<std::size_t>(i)] = std::move(snapshot);
    if (def.flags & kOwnersRefFlag) HasOwnersRefParams = 1;
  }
}

void RefAnimPblock2::SnapshotTabCount(IParamBlock2* block, ParamID id, int paramIndex) {
  if (paramIndex < 0 || paramIndex >= TabCounts.Count()) return;
  TabCounts[paramIndex] = block->Count(id);
  RefTab* snapshot = Snapshot(paramIndex);
  if (!snapshot) return;
  snapshot->ZeroCount();
  if (!GetPblockOwner(block)) return;
  const int count = EntryCount(block, id);
  for (int entry = 0; entry < count; ++entry) snapshot->Append(block->GetReferenceTarget(id, 0, entry));
}

bool RefAnimPblock2::MakeKindBare() {
  if (ClassID() != kClassID || OverriddenParams.Count() != 0 || OverriddenTabs.Count() != 0) return false;
  // The mode and switch the record factory gives the kind this record
  // reports (a loaded record may hold others).
  const int code = KindCode();
  const BYTE mode = code == 0x230029 ? 1 : code == 0x23002A ? 2 : 0;
  if (TabResizeOverride != mode || HoldOnOverride != (code == 0x30036 ? 1 : 0)) return false;
  HasOwnersRefParams = 0;
  if (!RefSnapshot.empty() || !TabCounts.empty()) ForgetSnapshots();
  return true;
}

BOOL RefAnimPblock2::IsRefParamType(int type) {
  // A bit a type: every parameter of every block bound is asked.
  constexpr std::uint64_t kRefTypes =
      (1ull << 14) | (1ull << 15) | (1ull << 17) | (1ull << 18) | (1ull << 21) | (1ull << 54) | (1ull << 55);
  return static_cast<unsigned>(type) < 64 && ((kRefTypes >> type) & 1) != 0;
}

// ---------------------------------------------------------------------------
// Collect and re-apply.

void RefAnimPblock2::Collect(Animatable* root) {
  RefAnim::Collect(root);
  IParamBlock2* block = Block();
  if (!block) return;
  if (TestFlag(LocDep)) {
    ReferenceMaker* blockOwner = block->GetOwner();
    if (blockOwner && blockOwner != owner_ && blockOwner->IsRefTarget())
      ReplaceReference(1, static_cast<ReferenceTarget*>(blockOwner));
  }
  CatchOwnersRefChanges(block);
}

void RefAnimPblock2::CatchOwnersRefChanges(IParamBlock2* block) {
  // Owner-held values change in the owner, which tells the block nothing.
  if (!HasOwnersRefParams || !GetPblockOwner(block) || static_cast<int>(RefSnapshot.size()) != block->NumParams())
    return;
  for (int i = 0; i < block->NumParams(); ++i) {
    const ParamID id = block->IndextoID(i);
    const int type = block->GetParameterType(id);
    if (!IsRefParamType(type & ~kTabFlag) || !Snapshot(i)) continue;
    const bool isTab = (type & kTabFlag) != 0;
    const int count = EntryCount(block, id);
    if (Snapshot(i)->Count() != count) continue;
    for (int entry = 0; entry < count; ++entry) {
      ReferenceTarget* current = block->GetReferenceTarget(id, 0, entry);
      if (current == (*Snapshot(i))[entry]) continue;
      if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
      RecordRefOverride(id, isTab ? entry : -1);
      if (RefTab* again = Snapshot(i); again && again->Count() > entry) (*again)[entry] = current;
    }
  }
}

void RefAnimPblock2::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used)) return;
  auto* fresh = found && found->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID ? dynamic_cast<IParamBlock2*>(found)
                                                                             : nullptr;
  if (!fresh) return;
  if (TestFlag(Modified)) {
    const bool begin = HoldOnOverride != 0 && !theHold.Holding();
    if (begin) theHold.Begin();
    try {
      // Counts first, so that the values of added entries find them.
      for (Pblock2Param* record : OverriddenTabs) record->Apply(fresh);
      for (Pblock2Param* record : OverriddenParams) record->Apply(fresh);
    } catch (...) {
      if (begin) theHold.Cancel();
      throw;
    }
    if (begin) theHold.Accept(L"Override");
  }
  SetAnim(fresh);
  SetPathByNumber(used, FALSE);
  // The old owner was kept only until its block's local dependents moved to
  // the fresh block; kept longer, it would live and be saved for nothing.
  if (owner_ && owner_ != fresh->GetOwner()) DeleteReference(1);
}

void RefAnimPblock2::OverrideLocDep(ReferenceTarget* newBlock) {
  ReferenceTarget* old = GetAnim();
  if (!old || !TestFlag(LocDep) || !newBlock || newBlock == old || old->ClassID() != newBlock->ClassID()) return;
  auto* oldBlock = dynamic_cast<IParamBlock2*>(old);
  ReferenceMaker* oldOwner = oldBlock ? oldBlock->GetOwner() : nullptr;
  SetTransferInProgress(TRUE);
  // The dependents first, then the moves: each move changes the list.
  std::vector<ReferenceMaker*> dependents;
  DependentIterator it(old);
  while (ReferenceMaker* maker = it.Next()) dependents.push_back(maker);
  for (ReferenceMaker* maker : dependents) {
    if (maker == oldOwner) continue;
    for (int r = 0; r < maker->NumRefs(); ++r)
      if (maker->GetReference(r) == old && maker->CanTransferReference(r)) maker->ReplaceReference(r, newBlock);
  }
  newBlock->NotifyDependents(FOREVER, kAllPartsButDisplay, kReferenceTransferMessage);
  newBlock->NotifyDependents(FOREVER, kAllPartsButDisplay, REFMSG_CHANGE);
  SetTransferInProgress(FALSE);
  SetLastOperation(StepOverrideLocDep);
}

// ---------------------------------------------------------------------------
// Copy, files and info.

ReferenceTarget* RefAnimPblock2::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPblock2(TabResizeOverride);
  copy->HoldOnOverride = HoldOnOverride;
  // Path, numbers and override byte; the block is no real dependency, so the
  // base leaves reference 0 alone.
  BaseClone(this, copy, remap);
  ReferenceTarget* block = GetAnim();
  if (TestFlag(LocDep) && owner_ && block) {
    ReferenceTarget* ownerCopy = remap.CloneRef(owner_);
    copy->ReplaceReference(1, ownerCopy);
    ReferenceTarget* blockCopy = remap.FindMapping(block);
    if (ownerCopy && blockCopy) {
      for (int r = 0; r < ownerCopy->NumRefs(); ++r) {
        if (ownerCopy->GetReference(r) == blockCopy) {
          copy->ReplaceReference(0, blockCopy);
          break;
        }
      }
    }
  }
  for (Pblock2Param* record : OverriddenParams) copy->OverriddenParams.Append(record->Clone());
  for (Pblock2Param* record : OverriddenTabs) copy->OverriddenTabs.Append(record->Clone());
  return copy;
}

IOResult RefAnimPblock2::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  isave->BeginChunk(kParamsChunk);
  res = SaveParamList(isave, OverriddenParams);
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(kTabsChunk);
  res = SaveParamList(isave, OverriddenTabs);
  isave->EndChunk();
  if (res != IO_OK) return res;
  res = WriteChunk(isave, kModeChunk, TabResizeOverride);
  if (res == IO_OK) res = WriteChunk(isave, kHoldChunk, HoldOnOverride);
  return res;
}

IOResult RefAnimPblock2::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kParamsChunk: res = LoadParamList(iload, OverriddenParams); break;
    case kTabsChunk: res = LoadParamList(iload, OverriddenTabs); break;
    case kModeChunk: res = ReadValue(iload, TabResizeOverride); break;
    case kHoldChunk: res = ReadValue(iload, HoldOnOverride); break;
    default: break;
    }
    const IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res == IO_END) return IO_OK;
  ClearParamList(OverriddenParams);
  return res;
}

int RefAnimPblock2::KindCode() {
  switch (TabResizeOverride) {
  case 0: return HoldOnOverride != 0 ? 0x30036 : 0x230004;
  case 1: return 0x230029;
  case 2: return 0x23002A;
  default: return 0x230004;
  }
}

void RefAnimPblock2::PrintInfo() {
  MSTR text;
  GetInfo(text);
  the_listener->wputs(L"\n");
  the_listener->wputs(text.data());
  the_listener->wputs(L"\n");
  the_listener->flush();
}

MSTR& RefAnimPblock2::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.AppendFormat(L"\nTabResizeOverride: %d", static_cast<int>(TabResizeOverride));
  text.Append(L"\nOverridden Params: ");
  for (Pblock2Param* record : OverriddenParams)
    text.AppendFormat(L"%d-%d,", static_cast<int>(record->GetParamID()), record->GetTabIndex());
  text.Append(L"\nOverridden Tabs: ");
  for (Pblock2Param* record : OverriddenTabs) {
    auto* tab = dynamic_cast<TabParam*>(record);
    text.AppendFormat(L"%d-%d,", static_cast<int>(record->GetParamID()), tab ? tab->GetCount() : 0);
  }
  return text;
}

MSTR& RefAnimPblock2::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PBLOCK2); }

ClassDesc2* GetRefAnimPblock2Desc() {
  static RefAnimPblock2ClassDesc desc;
  return &desc;
}
