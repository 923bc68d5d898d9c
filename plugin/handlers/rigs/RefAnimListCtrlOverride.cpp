// The re-apply of a list controller record after its reference was merged
// again: onto the list found at the record's path go, in this order, the
// renames, the deletions (highest index first), the added controllers (each
// appended, then moved before the file entry it was inserted before) and the
// active entry. Entries the reloaded list no longer has where they were are
// skipped and kept for the next reload. A twin record that re-applied onto
// the same list first is copied instead.
#include "handlers/rigs/RefAnimListCtrl.h"

#include "anim/Control.h"
#include "anim/IListControl.h"
#include "records/KindClassifier.h"

#include <algorithm>

void RefAnimListCtrl::Override(Animatable* root) {
  if (TestFlag(Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found || !IsListController(found)) return;
  ReferenceTarget* target = AsRefTarget(found);
  auto* list = dynamic_cast<IListControl*>(found->GetInterface(LIST_CONTROL_INTERFACE));
  if (!target || !list) return;

  if (!TestFlag(Modified)) {
    SetAnim(target);
  } else if (target == GetAnim()) {
    // The very list the record learnt on: nothing can be told apart any more.
    SetFlag(Replaced, TRUE, FALSE);
  } else {
    if (RefAnimListCtrl* twin = FindModifiedTwin(target)) {
      twin->CopyRecordsTo(this, nullptr, true);
    } else {
      CaptureMonitored(list);
      ApplyRenames(list);
      ApplyDeletions(list);
      ApplyAdditions(target, list);
      if (activeChanged_ && FindListEntry(list, activeIndex_, activeName_) >= 0) list->SetActive(activeIndex_);
      CaptureActive(list);
      Tab<RefAnim*> records;
      FindRefAnimsOf(target, records);
      for (RefAnim* r : records) {
        if (r == this || r->ClassID() != kClassID || r->TestFlag(Modified | Replaced)) continue;
        CopyRecordsTo(static_cast<RefAnimListCtrl*>(r), nullptr, true);
        r->SetFlag(Modified, TRUE, FALSE);
      }
    }
    RefAnim::SetAnim(target);
  }
  SetPathByNumber(used, FALSE);
}

void RefAnimListCtrl::ApplyRenames(IListControl* list) {
  std::vector<std::size_t> matched;
  for (std::size_t r = 0; r < tables_.renamed.size(); ++r) {
    const RenamedCtrl& entry = tables_.renamed[r];
    if (FindListEntry(list, entry.index, entry.oldName) >= 0) matched.push_back(r);
  }
  for (std::size_t r : matched) {
    const RenamedCtrl& entry = tables_.renamed[r];
    list->SetName(entry.index, entry.newName);
    MonitoredCtrl& m = tables_.monitored[static_cast<std::size_t>(entry.index)];
    m.name = entry.newName;
    m.renamedIndex = static_cast<int>(r);
  }
}

void RefAnimListCtrl::ApplyDeletions(IListControl* list) {
  std::vector<int> indexes;
  for (const DeletedCtrl& entry : tables_.deleted)
    if (FindListEntry(list, entry.index, entry.name) >= 0 &&
        std::find(indexes.begin(), indexes.end(), entry.index) == indexes.end())
      indexes.push_back(entry.index);
  std::sort(indexes.begin(), indexes.end(), std::greater<int>());
  for (int index : indexes) {
    list->DeleteItem(index);
    tables_.monitored.erase(tables_.monitored.begin() + index);
  }
}

void RefAnimListCtrl::ApplyAdditions(ReferenceTarget* listTarget, IListControl* list) {
  for (std::size_t p = 0; p < tables_.added.size(); ++p) {
    const AddedCtrl& entry = tables_.added[p];
    if (!entry.controller) continue;
    const int c = list->GetListCount();
    // A controller the list cannot hold stays in the table for the next
    // reload instead of leaving the watched entries out of step.
    if (!listTarget->AssignController(entry.controller, listTarget->NumSubs() - 2) || list->GetListCount() != c + 1)
      continue;
    list->SetName(c, entry.name);
    MonitoredCtrl m;
    m.name = entry.name;
    m.controller = entry.controller;
    m.addedIndex = static_cast<int>(p);
    const int t = entry.index;
    const auto cameFromFile = [this](int at) { return tables_.monitored[static_cast<std::size_t>(at)].addedIndex < 0; };
    if (t < 0 || (t >= c && (c == 0 || cameFromFile(c - 1)))) {
      m.index = c;
      tables_.monitored.push_back(std::move(m));
      continue;
    }
    list->CutItem(c);
    int u = t >= c ? c - 1 : t;
    while (u > 0 && !cameFromFile(u - 1)) --u;
    list->PasteItem(u);
    m.index = u;
    tables_.monitored.insert(tables_.monitored.begin() + u, std::move(m));
  }
}
