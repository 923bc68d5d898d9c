#include "util/SelectionSetBookkeeping.h"

#include "scene/INode.h"
#include "scene/NamedSelSetManager.h"
#include "script/CoreInterfaces.h"
#include "util/SessionFlags.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// One entry per set; an empty optional is an entry nothing was stashed for.
// Nodes are kept by handle: a stashed node may be deleted before the batch
// closes (a failed load deletes what it merged), and is then passed over
// instead of being read.
std::vector<std::optional<std::vector<AnimHandle>>> stash;

INamedSelectionSetManager* Manager() {
  return dynamic_cast<INamedSelectionSetManager*>(GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE));
}

INode* LiveNode(AnimHandle handle) {
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
  return node && node->IsInScene() ? node : nullptr;
}

// Turns the selection-set sync off for its lifetime, on again however the
// restore ends.
class SyncOff {
public:
  SyncOff() { SetSelectionSetSyncEnabled(FALSE); }
  ~SyncOff() { SetSelectionSetSyncEnabled(TRUE); }
  SyncOff(const SyncOff&) = delete;
  SyncOff& operator=(const SyncOff&) = delete;
};

} // namespace

void ResetSelectionSetStash() {
  stash.clear();
  if (INamedSelectionSetManager* manager = Manager())
    stash.resize(static_cast<std::size_t>(manager->GetNumNamedSelSets()));
}

bool StashSelectionSetMember(INode* node, int setIndex) {
  if (setIndex < 0 || setIndex >= static_cast<int>(stash.size())) return false;
  auto& entry = stash[static_cast<std::size_t>(setIndex)];
  if (!entry) entry.emplace();
  entry->push_back(Animatable::GetHandleByAnim(node));
  return true;
}

void RestoreSelectionSetMembers() {
  INamedSelectionSetManager* manager = Manager();
  if (!manager) return;
  const int n = std::min(manager->GetNumNamedSelSets(), static_cast<int>(stash.size()));
  SyncOff syncOff;
  for (int i = 0; i < n; ++i) {
    const auto& entry = stash[static_cast<std::size_t>(i)];
    if (!entry) continue;
    Tab<INode*> current;
    manager->GetNamedSelSetList(current, i);
    Tab<INode*> members;
    for (INode* node : current)
      if (members.Find(node) < 0) members.Append(node);
    for (AnimHandle handle : *entry)
      if (INode* node = LiveNode(handle); node && members.Find(node) < 0) members.Append(node);
    manager->ReplaceNamedSelSet(members, i);
  }
}
