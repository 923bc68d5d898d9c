/*
 * Manages the reference slots of a list record, its tables of local changes, and the copying of
 * those tables between records. Rows of the added table double as storage for references 2 and up,
 * so InsertAdded and EraseAdded change a row and its reference together. SetAnim fills the tables
 * from the live list or from a Modified record of the same list, and Clone passes the changes on
 * to a new record.
 */
#include "handlers/rigs/RefAnimListCtrl.h"

#include "anim/Control.h"
#include "anim/IListControl.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "records/KindClassifier.h"
#include "script/Listener.h"
#include "util/OperationState.h"
#include "util/RecordIdentity.h"

#include <new>

namespace {

class RefAnimListCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimListCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_LIST_CTRL, L"RefAnimListCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimListCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimListCtrl()); }
};

IListControl* ListOf(Animatable* anim) {
  return anim ? dynamic_cast<IListControl*>(anim->GetInterface(LIST_CONTROL_INTERFACE)) : nullptr;
}

} // namespace

// The references must go while this class's virtual reference methods are still in effect; from a
// base destructor the weights and added slots could no longer be reached.
RefAnimListCtrl::~RefAnimListCtrl() { ClearRecords(); }

IListControl* RefAnimListCtrl::List() { return ListOf(GetAnim()); }

// ---------------------------------------------------------------------------
// References.

RefTargetHandle RefAnimListCtrl::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(0);
  if (i == kWeightsRef) return weights_;
  // Reference 4 is row 2 of the added table. Since 0 and 1 are handled above, i is at least 2 and
  // the subtraction cannot go negative.
  const auto entry = static_cast<std::size_t>(i - kFirstAddedRef);
  return entry < tables_.added.size() ? tables_.added[entry].controller : nullptr;
}

void RefAnimListCtrl::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) {
    RefAnim::SetReference(0, rtarg);
    if (rtarg && GetOperationState() == Idle) RefreshMonitored();
  } else if (i == kWeightsRef) {
    weights_ = rtarg;
  } else if (const auto entry = static_cast<std::size_t>(i - kFirstAddedRef); entry < tables_.added.size()) {
    tables_.added[entry].controller = rtarg;
  }
}

BOOL RefAnimListCtrl::CanTransferReference(int i) {
  if (i <= 0) return RefAnim::CanTransferReference(0);
  return i == kWeightsRef ? FALSE : TRUE;
}

BOOL RefAnimListCtrl::IsRealDependency(ReferenceTarget* target) {
  if (!target || (target != GetAnim() && target != weights_)) return TRUE;
  if (TestFlag(Modified) && !TestFlag(Replaced)) return FALSE;
  return RefAnim::IsRealDependency(target);
}

// p may be at most the table's size; rows from p on move up by one, and their reference numbers
// with them.
void RefAnimListCtrl::InsertAdded(std::size_t p, AddedCtrl entry) {
  ReferenceTarget* controller = entry.controller;
  // The row goes in with an empty slot and ReplaceReference fills it. With the pointer already
  // there, the slot would look as if the reference had been made.
  entry.controller = nullptr;
  tables_.added.insert(tables_.added.begin() + static_cast<std::ptrdiff_t>(p), std::move(entry));
  ReplaceReference(kFirstAddedRef + static_cast<int>(p), controller);
}

void RefAnimListCtrl::EraseAdded(std::size_t p) {
  // The reference goes first, while its number still leads to this row. Erasing row 1 drops
  // reference 3, after which the former reference 4 becomes 3.
  if (tables_.added[p].controller) DeleteReference(kFirstAddedRef + static_cast<int>(p));
  tables_.added.erase(tables_.added.begin() + static_cast<std::ptrdiff_t>(p));
}

// tables must not be this record's own tables_, because the added rows here are cleared before
// those of tables are read. CopyRecordsTo passes a local copy.
void RefAnimListCtrl::RestoreTables(const ListCtrlTables& tables) {
  // The controllers the restored table holds are locked while the current
  // ones are let go, so that none both tables hold is freed on the way.
  std::vector<ReferenceTarget*> locked;
  // Controllers that already carry the lock are not noted, so the last loop leaves a lock set
  // elsewhere untouched.
  for (const AddedCtrl& a : tables.added)
    if (a.controller && !a.controller->TestAFlag(A_LOCK_TARGET)) {
      a.controller->SetAFlag(A_LOCK_TARGET);
      locked.push_back(a.controller);
    }
  for (std::size_t p = tables_.added.size(); p-- > 0;)
    if (tables_.added[p].controller) DeleteReference(kFirstAddedRef + static_cast<int>(p));
  tables_.renamed = tables.renamed;
  tables_.deleted = tables.deleted;
  tables_.monitored = tables.monitored;
  tables_.added.clear();
  for (std::size_t p = 0; p < tables.added.size(); ++p) InsertAdded(p, tables.added[p]);
  for (ReferenceTarget* c : locked) c->ClearAFlag(A_LOCK_TARGET);
}

void RefAnimListCtrl::ClearRecords() {
  // References are dropped before the tables are emptied: NumRefs counts the added rows, so with
  // the rows gone their references would be out of reach.
  DeleteAllRefsFromMe();
  activeChanged_ = 0;
  tables_ = ListCtrlTables();
}

void RefAnimListCtrl::CopyRecordsTo(RefAnimListCtrl* other, RemapDir* remap, bool withMonitored) {
  if (!other || other == this) return;
  other->activeIndex_ = activeIndex_;
  other->activeChanged_ = activeChanged_;
  other->activeName_ = activeName_;
  ListCtrlTables copy = tables_;
  if (remap)
    for (AddedCtrl& a : copy.added)
      if (a.controller) a.controller = remap->CloneRef(a.controller);
  // RestoreTables overwrites all four tables, so other's own watched entries are put into the copy
  // to survive it.
  if (!withMonitored) copy.monitored = other->tables_.monitored;
  other->RestoreTables(copy);
}

// ---------------------------------------------------------------------------
// Capture.

void RefAnimListCtrl::CaptureActive(IListControl* list) {
  activeIndex_ = list->GetActive();
  // An active index outside the list gives an empty name; for an empty list even index 0 fails the
  // test.
  activeName_ = activeIndex_ >= 0 && activeIndex_ < list->GetListCount() ? list->GetName(activeIndex_) : MSTR();
}

void RefAnimListCtrl::CaptureMonitored(IListControl* list) {
  tables_.monitored.clear();
  for (int i = 0; i < list->GetListCount(); ++i) {
    MonitoredCtrl m;
    m.name = list->GetName(i);
    m.index = i;
    m.controller = list->GetSubCtrl(i);
    tables_.monitored.push_back(std::move(m));
  }
}

void RefAnimListCtrl::RefreshMonitored() {
  IListControl* list = List();
  if (!list) return;
  const int n = list->GetListCount();
  // Only rows present on both sides are refreshed: with 5 list entries and 3 watched, rows 0 to 2.
  // Their index, addedIndex and renamedIndex stay unchanged.
  for (int i = 0; i < n && i < static_cast<int>(tables_.monitored.size()); ++i) {
    MonitoredCtrl& m = tables_.monitored[static_cast<std::size_t>(i)];
    m.name = list->GetName(i);
    m.controller = list->GetSubCtrl(i);
  }
}

// ---------------------------------------------------------------------------
// Record operations.

RefAnimListCtrl* RefAnimListCtrl::FindModifiedTwin(Animatable* list) {
  Tab<RefAnim*> records;
  FindRefAnimsOf(list, records);
  // The class id test is what makes the static_cast valid.
  for (RefAnim* r : records)
    if (r != this && r->ClassID() == kClassID && r->TestFlag(Modified)) return static_cast<RefAnimListCtrl*>(r);
  return nullptr;
}

void RefAnimListCtrl::SetAnim(ReferenceTarget* anim) {
  if (IListControl* list = ListOf(anim)) {
    if (RefAnimListCtrl* twin = FindModifiedTwin(anim)) {
      // No remap is given, so both records refer to the same added controllers instead of clones.
      twin->CopyRecordsTo(this, nullptr, true);
      SetFlag(Modified, TRUE, FALSE);
    } else {
      CaptureActive(list);
      CaptureMonitored(list);
    }
    const int subs = anim->NumSubs();
    // The last sub-anim is taken as the weights block: index 3 of 4. A list without sub-anims
    // clears the reference.
    ReplaceReference(kWeightsRef, subs > 0 ? AsRefTarget(anim->SubAnim(subs - 1)) : nullptr);
  }
  // For null or a target without the list interface this is the only step; the tables and the
  // weights reference keep their content.
  ReplaceReference(0, anim);
}

BOOL RefAnimListCtrl::IsUnchanged(int index) {
  // An index outside the watched table counts as unchanged.
  if (index < 0 || index >= static_cast<int>(tables_.monitored.size())) return TRUE;
  return tables_.monitored[static_cast<std::size_t>(index)].addedIndex >= 0 ? FALSE : TRUE;
}

ReferenceTarget* RefAnimListCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimListCtrl;
  BaseClone(this, copy, remap);
  CopyRecordsTo(copy, &remap, false);
  return copy;
}

int RefAnimListCtrl::FindListEntry(IListControl* list, int index, const MSTR& name) {
  if (!list || index < 0 || index >= list->GetListCount()) return -1;
  // The name is not searched for elsewhere: in a list A, B, index 0 with name B gives -1.
  return list->GetName(index) == name ? index : -1;
}

bool RefAnimListCtrl::PathStartsWith(const PathNames& names, const PathNumbers& numbers,
                                     const PathNames& prefixNames, const PathNumbers& prefixNumbers) {
  // Equal paths match, and so do empty prefixes. Numbers 2, 0, 5 begin with 2, 0 but not with 2,
  // 1, and the names must match as well.
  if (numbers.Count() < prefixNumbers.Count() || names.Count() < prefixNames.Count()) return false;
  for (int i = 0; i < prefixNumbers.Count(); ++i)
    if (numbers[i] != prefixNumbers[i]) return false;
  for (int i = 0; i < prefixNames.Count(); ++i)
    if (!(names[i] == prefixNames[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Reports.

MSTR& RefAnimListCtrl::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\nMonitored Ctrls: ");
  for (const MonitoredCtrl& m : tables_.monitored)
    text.AppendFormat(L"%s(%d), (%d), (%d), (%d), ", m.name.data(), m.index, RecordIdentity(m.controller),
                      m.addedIndex, m.renamedIndex);
  text.Append(L"\nRenamed Ctrls: ");
  for (const RenamedCtrl& r : tables_.renamed)
    text.AppendFormat(L"%s(%d)->%s, ", r.oldName.data(), r.index, r.newName.data());
  text.Append(L"\nDeleted Ctrls: ");
  for (const DeletedCtrl& d : tables_.deleted) text.AppendFormat(L"%s(%d), ", d.name.data(), d.index);
  text.Append(L"\nAdded Ctrls: ");
  for (const AddedCtrl& a : tables_.added)
    text.AppendFormat(L"%s(%d), (%d), ", a.name.data(), a.index, RecordIdentity(a.controller));
  return text;
}

void RefAnimListCtrl::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  the_listener->flush();
}

MSTR& RefAnimListCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_LIST_CTRL); }

ClassDesc2* GetRefAnimListCtrlDesc() {
  // Built on the first call and shared by later ones, so callers get the same pointer and must not
  // delete it.
  static RefAnimListCtrlClassDesc desc;
  return &desc;
}
