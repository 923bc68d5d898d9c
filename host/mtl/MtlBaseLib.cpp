#include "MtlBaseLib.h"

#include "RefNoticeRestore.h"
#include "undo/Hold.h"

#include <algorithm>

// Puts back an empty slot that was inserted or taken out. The slot is empty
// whenever this runs: the reference it held is restored by its own record,
// which comes after the slot's on undo and before it on redo.
class MtlLibSlotRestore : public RestoreObj {
public:
  MtlLibSlotRestore(MtlBaseLib* lib, int index, bool inserted)
      : lib_(Animatable::GetHandleByAnim(lib)), index_(index), inserted_(inserted) {}
  void Restore(int) override { Apply(!inserted_); }
  void Redo() override { Apply(inserted_); }
  MSTR Description() override { return MSTR(L"MtlLibSlotRestore"); }

private:
  void Apply(bool insert) {
    auto* lib = dynamic_cast<MtlBaseLib*>(Animatable::GetAnimByHandle(lib_));
    if (!lib) return;
    auto& entries = lib->entries_;
    if (insert && index_ <= static_cast<int>(entries.size())) entries.insert(entries.begin() + index_, nullptr);
    if (!insert && index_ < static_cast<int>(entries.size())) {
      lib->Track(entries[static_cast<std::size_t>(index_)], nullptr);
      entries.erase(entries.begin() + index_);
    }
  }

  AnimHandle lib_;
  int index_;
  bool inserted_;
};

namespace {

// Brackets one change of a library with the notices that undo and redo
// repeat, and tells the dependents when something changed.
class LibChange {
public:
  explicit LibChange(MtlBaseLib* lib) : lib_(lib) {
    if (theHold.Holding()) theHold.Put(new RefNoticeRestore(lib, REFMSG_SUBANIM_STRUCTURE_CHANGED, RefNoticeRestore::Before));
  }
  ~LibChange() {
    if (theHold.Holding()) theHold.Put(new RefNoticeRestore(lib_, REFMSG_SUBANIM_STRUCTURE_CHANGED, RefNoticeRestore::After));
  }
  LibChange(const LibChange&) = delete;
  LibChange& operator=(const LibChange&) = delete;

private:
  MtlBaseLib* lib_;
};

} // namespace

MtlBaseLib::~MtlBaseLib() { DeleteAllRefsFromMe(); }

void MtlBaseLib::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"MtlBaseLib"); }

MtlBase* MtlBaseLib::operator[](int i) const {
  return i >= 0 && i < Count() ? entries_[static_cast<std::size_t>(i)] : nullptr;
}

int MtlBaseLib::FindMtl(MtlBase* mtl) const {
  if (!Holds(mtl)) return -1;
  for (int i = 0; i < Count(); ++i)
    if (entries_[static_cast<std::size_t>(i)] == mtl) return i;
  return -1;
}

int MtlBaseLib::FindMtlByName(const MSTR& name) const {
  for (int i = 0; i < Count(); ++i) {
    MtlBase* mtl = entries_[static_cast<std::size_t>(i)];
    if (mtl && mtl->GetName() == name) return i;
  }
  return -1;
}

int MtlBaseLib::Add(MtlBase* mtl) {
  if (!mtl) return -1;
  const int found = FindMtl(mtl);
  if (found >= 0) return found;
  const int at = Count();
  {
    LibChange change(this);
    InsertSlot(at);
    if (ReplaceReference(at, mtl) != REF_SUCCEED) EraseSlot(at);
  }
  if (!Holds(mtl)) return -1;
  TellDependents();
  return at;
}

BOOL MtlBaseLib::Remove(MtlBase* mtl) {
  if (!Holds(mtl)) return FALSE;
  {
    LibChange change(this);
    for (int i = Count() - 1; i >= 0; --i) {
      if (entries_[static_cast<std::size_t>(i)] != mtl) continue;
      ReplaceReference(i, nullptr);
      EraseSlot(i);
    }
  }
  TellDependents();
  return TRUE;
}

BOOL MtlBaseLib::SetEntry(int i, MtlBase* mtl) {
  if (i < 0 || i >= Count()) return FALSE;
  if (entries_[static_cast<std::size_t>(i)] == mtl) return TRUE;
  RefResult res;
  {
    LibChange change(this);
    res = ReplaceReference(i, mtl);
  }
  if (res != REF_SUCCEED) return FALSE;
  TellDependents();
  return TRUE;
}

void MtlBaseLib::SetCount(int n) {
  n = std::max(n, 0);
  if (n >= Count()) return;
  if (n == 0 && !theHold.Holding()) {
    // Emptied whole with nothing to record (a merge sets the library aside
    // so): the materials are let go in one pass instead of a reference
    // release per entry. The counts are taken out entry by entry: their
    // array is as large as the library ever was (every reference's
    // materials), and clearing it whole would cost more than the entries.
    for (MtlBase* entry : entries_) Track(entry, nullptr);
    entries_.clear();
    ReleaseAllTargets();
  } else {
    LibChange change(this);
    for (int i = Count() - 1; i >= n; --i) {
      ReplaceReference(i, nullptr);
      EraseSlot(i);
    }
  }
  TellDependents();
}

void MtlBaseLib::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0 || i >= Count()) return;
  MtlBase*& entry = entries_[static_cast<std::size_t>(i)];
  MtlBase* now = rtarg ? static_cast<MtlBase*>(rtarg->GetInterface(I_MTLBASE)) : nullptr;
  Track(entry, now);
  entry = now;
}

RefResult MtlBaseLib::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_STOP;
}

void MtlBaseLib::InsertSlot(int i) {
  if (theHold.Holding()) theHold.Put(new MtlLibSlotRestore(this, i, true));
  entries_.insert(entries_.begin() + i, nullptr);
}

void MtlBaseLib::EraseSlot(int i) {
  if (theHold.Holding()) theHold.Put(new MtlLibSlotRestore(this, i, false));
  Track(entries_[static_cast<std::size_t>(i)], nullptr);
  entries_.erase(entries_.begin() + i);
}

void MtlBaseLib::Track(MtlBase* before, MtlBase* after) {
  if (before == after) return;
  // A material mostly sits in one entry: its count is taken out, or put in,
  // in one search of the table, and only one held by several entries is
  // searched again.
  int count = 0;
  if (before && occurrences_.Take(before, count) && count > 1) occurrences_.Set(before, count - 1);
  if (after && !occurrences_.Insert(after, 1)) ++*occurrences_.Find(after);
}

void MtlBaseLib::TellDependents() { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); }
