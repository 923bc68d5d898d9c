// The named-selection-set handlers and the cache of set names they compare
// with: node records keep the indices of the sets their nodes were in, so a
// removed set must be taken out of every record and the later indices moved
// down.
#include "helper/SceneNotifications.h"

#include "core/WStr.h"
#include "helper/HelperLists.h"
#include "helper/KelvaronsHelper.h"
#include "noderef/RefNode.h"
#include "scene/NamedSelSetManager.h"
#include "script/CoreInterfaces.h"
#include "util/SessionFlags.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The names of the host's sets, in order, at the last caching.
std::vector<std::unique_ptr<MSTR>>& CachedNames() {
  static std::vector<std::unique_ptr<MSTR>> names;
  return names;
}

INamedSelectionSetManager* SelSetManager() {
  return dynamic_cast<INamedSelectionSetManager*>(GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE));
}

void RemoveSetFromRecords(int index) {
  const Tab<KelvaronsHelper*>& helpers = GetHelperList();
  for (int h = 0; h < helpers.Count(); ++h) {
    const Tab<RefNode*>& records = helpers[h]->refNodes;
    for (int r = 0; r < records.Count(); ++r)
      if (records[r]) records[r]->RemoveSelectionSet(index);
  }
}

} // namespace

void CacheNamedSelSetNames() {
  CachedNames().clear();
  INamedSelectionSetManager* manager = SelSetManager();
  if (!manager) return;
  for (int i = 0; i < manager->GetNumNamedSelSets(); ++i) {
    const MCHAR* name = manager->GetNamedSelSetName(i);
    CachedNames().push_back(std::make_unique<MSTR>(name ? name : L""));
  }
}

void NamedSelSetsChangedCallback(void*, NotifyInfo*) {
  // The batch restores set members with sync off; those events are its own.
  if (!IsSelectionSetSyncEnabled()) return;
  INamedSelectionSetManager* manager = SelSetManager();
  if (!manager) return;
  const int count = manager->GetNumNamedSelSets();
  const auto& cached = CachedNames();
  if (count < static_cast<int>(cached.size())) {
    // One change may have removed several sets (events missed while sync was
    // off): every cached name the host no longer has is a removed set. The
    // highest index goes first, so that the lower ones still name the same
    // sets in the records.
    std::unordered_set<std::wstring> current;
    for (int i = 0; i < count; ++i)
      if (const MCHAR* name = manager->GetNamedSelSetName(i)) current.insert(name);
    for (int i = static_cast<int>(cached.size()) - 1; i >= 0; --i)
      if (!current.count(std::wstring(cached[static_cast<std::size_t>(i)]->data()))) RemoveSetFromRecords(i);
  }
  CacheNamedSelSetNames();
}

void PostOpenSelSetsCallback(void*, NotifyInfo*) { CacheNamedSelSetNames(); }
