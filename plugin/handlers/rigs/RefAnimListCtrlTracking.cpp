// How a list controller record learns the user's changes to its list while
// the operation state is Idle: the active entry, renames, entries added,
// removed or exchanged, and the weights. Structure changes go on the hold as
// a ListCtrlRestore of the tables; the paths of the owner's records below a
// renamed or moved entry follow the entry.
#include "handlers/rigs/RefAnimListCtrl.h"

#include "anim/Control.h"
#include "anim/IListControl.h"
#include "handlers/rigs/ListCtrlRestore.h"
#include "records/AnimPath.h"
#include "records/RefBase.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

namespace {

void WriteLine(const wchar_t* line) {
  the_listener->wputs(line);
  the_listener->flush();
}

template <typename T> Tab<T> Extended(const Tab<T>& path, const T& item) {
  Tab<T> longer = path;
  longer.Append(item);
  return longer;
}

// The name by which paths know a list entry named name whose controller is
// controller: its own name, else its controller's class name (the list's
// sub-animatable name).
MSTR EntryPathName(const MSTR& name, ReferenceTarget* controller) {
  if (name.Length() > 0 || !controller) return name;
  MSTR className;
  controller->GetClassName(className);
  return className;
}

} // namespace

RefResult RefAnimListCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  try {
    ReferenceTarget* list = GetAnim();
    if (GetOperationState() != Idle || !hTarget) return REF_STOP;
    if (IsHoldRestoring()) {
      // Undo and redo bring the tables back themselves; only names follow.
      if (hTarget == list && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) TrackRestoredNames();
      return REF_STOP;
    }
    if (hTarget == list) {
      if (message == REFMSG_CHANGE && partID == 0) TrackActive();
      else if (message == REFMSG_NODE_NAMECHANGE) TrackRenames();
      else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) TrackStructure();
    } else if (hTarget == weights_ && message == REFMSG_CHANGE && GetFlags() == 0) {
      SetFlag(Modified, TRUE, TRUE);
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimListCtrl::TrackActive() {
  IListControl* list = List();
  if (!list || TestFlag(Replaced)) return;
  const int active = list->GetActive();
  if (active == activeIndex_) return;
  activeIndex_ = active;
  if (active < 0) {
    activeName_ = MSTR();
    return;
  }
  SetFlag(Modified, TRUE, FALSE);
  activeChanged_ = 1;
  activeName_ = list->GetName(active);
}

void RefAnimListCtrl::RecordName(int i, const MSTR& name) {
  MonitoredCtrl& m = tables_.monitored[static_cast<std::size_t>(i)];
  if (m.addedIndex < 0) {
    if (m.renamedIndex < 0) {
      tables_.renamed.push_back(RenamedCtrl{m.name, m.index, name});
      m.renamedIndex = static_cast<int>(tables_.renamed.size()) - 1;
    } else if (m.renamedIndex < static_cast<int>(tables_.renamed.size())) {
      tables_.renamed[static_cast<std::size_t>(m.renamedIndex)].newName = name;
    } else {
      WriteLine(L"\nError overriding name in list controller. missing renamed ctrl item\n");
    }
  } else if (m.addedIndex < static_cast<int>(tables_.added.size())) {
    tables_.added[static_cast<std::size_t>(m.addedIndex)].name = name;
  } else {
    m.addedIndex = -1;
    WriteLine(L"\nError overriding name in list controller. missing added ctrl item\n");
  }
  m.name = name;
  SetFlag(Modified, TRUE, FALSE);
}

void RefAnimListCtrl::TrackRenames() {
  IListControl* list = List();
  if (!list || TestFlag(Replaced)) return;
  if (list->GetListCount() != static_cast<int>(tables_.monitored.size())) TrackStructure();
  const int count = std::min(list->GetListCount(), static_cast<int>(tables_.monitored.size()));
  for (int i = 0; i < count; ++i) {
    const MSTR name = list->GetName(i);
    MonitoredCtrl& m = tables_.monitored[static_cast<std::size_t>(i)];
    if (name == m.name) continue;
    const MSTR oldPathName = EntryPathName(m.name, m.controller);
    RecordName(i, name);
    RenameRecordsUnder(oldPathName, i + 1, GetSubAnimName(GetAnim(), i));
  }
}

void RefAnimListCtrl::TrackRestoredNames() {
  // While entries come and go during an undo or redo the list passes through
  // the steps of the change one by one (its weights first): a count that
  // differs is one of those steps, which the tables' own undo record puts
  // right, and names cannot be paired by position meanwhile.
  IListControl* list = List();
  if (!list || TestFlag(Replaced) || list->GetListCount() != static_cast<int>(tables_.monitored.size())) return;
  TrackRenames();
}

void RefAnimListCtrl::TrackStructure() {
  IListControl* list = List();
  if (!list || TestFlag(Replaced)) return;
  const int n = list->GetListCount();
  const int c = static_cast<int>(tables_.monitored.size());
  if (n == c) {
    int i = 0;
    while (i < n && list->GetSubCtrl(i) == tables_.monitored[static_cast<std::size_t>(i)].controller) ++i;
    if (i == n) {
      TrackRenames();
      return;
    }
    // A sub-controller exchanged in place: recorded as a rename of the entry
    // to its current name, which re-applies the entry as it stands.
    auto* restore = theHold.Holding() ? new ListCtrlRestore(this) : nullptr;
    RecordName(i, list->GetName(i));
    if (restore) theHold.Put(restore);
    tables_.monitored[static_cast<std::size_t>(i)].controller = list->GetSubCtrl(i);
    return;
  }
  if (n == c + 1) {
    TrackAddition(list, n, c);
  } else if (n == c - 1) {
    TrackRemoval(list, c);
  } else if (!TestFlag(Replaced)) {
    // More than one entry at once cannot be told apart: the list is kept whole.
    SetFlag(Replaced, TRUE, TRUE);
  }
}

void RefAnimListCtrl::TrackAddition(IListControl* list, int n, int c) {
  auto* restore = theHold.Holding() ? new ListCtrlRestore(this) : nullptr;
  int i = 0;
  while (i < c && list->GetSubCtrl(i) == tables_.monitored[static_cast<std::size_t>(i)].controller) ++i;
  const bool atEnd = i == c;
  if (atEnd) i = n - 1;
  ReferenceTarget* controller = list->GetSubCtrl(i);
  if (!controller) {
    delete restore;
    return;
  }
  MonitoredCtrl m;
  m.controller = controller;
  AddedCtrl a;
  a.controller = controller;
  if (atEnd) {
    a.name = m.name = list->GetName(i);
    m.index = i;
    a.index = -1;
    m.addedIndex = static_cast<int>(tables_.added.size());
    InsertAdded(tables_.added.size(), std::move(a));
    tables_.monitored.push_back(std::move(m));
  } else {
    a.name = m.name = GetSubAnimName(GetAnim(), i);
    m.index = i;
    const MonitoredCtrl& e = tables_.monitored[static_cast<std::size_t>(i)];
    int p = -1;
    if (e.addedIndex < 0) {
      a.index = e.index;
      p = 0;
      while (p < static_cast<int>(tables_.added.size()) && tables_.added[static_cast<std::size_t>(p)].index >= a.index)
        ++p;
    } else if (e.addedIndex < static_cast<int>(tables_.added.size())) {
      const AddedCtrl& b = tables_.added[static_cast<std::size_t>(e.addedIndex)];
      a.index = b.index;
      p = b.index == -1 ? e.addedIndex : e.addedIndex + 1;
    } else {
      WriteLine(L"\nError overriding insertion of controller in list controller. AddedCtrl missing.\n");
    }
    if (p >= 0) {
      for (MonitoredCtrl& other : tables_.monitored)
        if (other.addedIndex >= p) ++other.addedIndex;
      InsertAdded(static_cast<std::size_t>(p), std::move(a));
      m.addedIndex = p;
    }
    tables_.monitored.insert(tables_.monitored.begin() + i, std::move(m));
  }
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  if (restore) theHold.Put(restore);
  // The active entry kept its place among the entries without telling: its
  // index is read again, or a picked entry would be looked for where it no
  // longer is.
  CaptureActive(list);
  // The entries after the new one moved up: their records follow, from the
  // last entry down so that none is moved twice.
  if (!atEnd)
    for (int k = c - 1; k >= i; --k) RenumberRecordsUnder(GetSubAnimName(GetAnim(), k + 1), k + 1, +1);
}

void RefAnimListCtrl::TrackRemoval(IListControl* list, int c) {
  auto* restore = theHold.Holding() ? new ListCtrlRestore(this) : nullptr;
  const int n = c - 1;
  int i = 0;
  while (i < n && list->GetSubCtrl(i) == tables_.monitored[static_cast<std::size_t>(i)].controller) ++i;
  const bool atEnd = i == n;
  if (atEnd) i = c - 1;
  const MonitoredCtrl m = tables_.monitored[static_cast<std::size_t>(i)];
  const bool renamed = m.renamedIndex >= 0 && m.renamedIndex < static_cast<int>(tables_.renamed.size());
  if (m.addedIndex < 0) {
    tables_.deleted.push_back(
        DeletedCtrl{renamed ? tables_.renamed[static_cast<std::size_t>(m.renamedIndex)].oldName : m.name, m.index});
    for (AddedCtrl& a : tables_.added)
      if (a.index > m.index) --a.index;
  } else if (m.addedIndex < static_cast<int>(tables_.added.size())) {
    EraseAdded(static_cast<std::size_t>(m.addedIndex));
    for (MonitoredCtrl& other : tables_.monitored) {
      if (other.addedIndex > m.addedIndex) --other.addedIndex;
      else if (other.addedIndex == m.addedIndex) other.addedIndex = -1;
    }
  }
  if (renamed) {
    tables_.renamed.erase(tables_.renamed.begin() + m.renamedIndex);
    for (MonitoredCtrl& other : tables_.monitored) {
      if (other.renamedIndex > m.renamedIndex) --other.renamedIndex;
      else if (other.renamedIndex == m.renamedIndex) other.renamedIndex = -1;
    }
  }
  tables_.monitored.erase(tables_.monitored.begin() + i);
  DropRecordsUnder(m.name.Length() > 0 ? m.name : MSTR(), i + 1);
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  if (restore) theHold.Put(restore);
  CaptureActive(list);
  // The entries after the removed one moved down: their records follow,
  // from the first down so that none is moved twice.
  if (!atEnd)
    for (int k = i + 1; k <= c - 1; ++k) RenumberRecordsUnder(GetSubAnimName(GetAnim(), k - 1), k + 1, -1);
}

// ---------------------------------------------------------------------------
// The owner's records below an entry.

void RefAnimListCtrl::RenameRecordsUnder(const MSTR& oldName, int number, const MSTR& newName) {
  auto* owner = dynamic_cast<RefBase*>(GetOwner());
  if (!owner) return;
  const PathNames names = GetPath();
  const PathNumbers numbers = GetPathByNumber();
  const PathNames prefixNames = Extended(names, oldName);
  const PathNumbers prefixNumbers = Extended(numbers, number);
  bool after = false;
  for (RefAnim* record : owner->GetRefAnims()) {
    if (record == this) after = true;
    if (!record || !after || record == this) continue;
    PathNames path = record->GetPath();
    if (!PathStartsWith(path, record->GetPathByNumber(), prefixNames, prefixNumbers)) continue;
    path[names.Count()] = newName;
    record->SetPath(path);
  }
}

void RefAnimListCtrl::RenumberRecordsUnder(const MSTR& name, int number, int shift) {
  auto* owner = dynamic_cast<RefBase*>(GetOwner());
  if (!owner) return;
  const PathNames prefixNames = Extended(GetPath(), name);
  const PathNumbers prefixNumbers = Extended(GetPathByNumber(), number);
  const int depth = GetPathByNumber().Count();
  bool after = false;
  for (RefAnim* record : owner->GetRefAnims()) {
    if (record == this) after = true;
    if (!record || !after || record == this) continue;
    PathNumbers path = record->GetPathByNumber();
    if (!PathStartsWith(record->GetPath(), path, prefixNames, prefixNumbers)) continue;
    path[depth] += shift;
    record->SetPathByNumber(path, TRUE);
  }
}

void RefAnimListCtrl::DropRecordsUnder(const MSTR& name, int number) {
  auto* owner = dynamic_cast<RefAnimOwner*>(GetOwner());
  if (!owner) return;
  // Without a name of its own the entry is known by its number alone.
  owner->DeleteRefAnimsUnderPath(name.Length() > 0 ? Extended(GetPath(), name) : GetPath(),
                                 Extended(GetPathByNumber(), number), this);
}
