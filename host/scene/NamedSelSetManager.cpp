/*
 * Keeps a list of named node sets for the scene and reports changes to it as broadcasts. Nodes
 * given by a caller pass through Members, which turns them into handles. Reads pass through
 * LiveMembers, which turns the handles back into those nodes that are in the scene at that moment.
 * GetInstance makes the single manager and hooks EmptySets to scene replacement, so the same
 * object serves one scene after another.
 */
#include "NamedSelSetManager.h"

#include "INode.h"
#include "SceneReplaced.h"
#include "notify/Notify.h"

#include <algorithm>

namespace {

// Takes the name by value, so the text stays intact until the broadcast returns, even if a
// listener renames or removes the set.
void Broadcast(int code, MSTR name) { BroadcastNotification(code, const_cast<MCHAR*>(name.data())); }

void EmptySets() { INamedSelectionSetManager::GetInstance()->ResetNamedSelSets(); }

bool Valid(const MCHAR* name) { return name && *name; }

// Makes the manager at load time, so the interface exists before anyone calls GetInstance.
[[maybe_unused]] const bool kInstalled = [] {
  INamedSelectionSetManager::GetInstance();
  return true;
}();

} // namespace

INamedSelectionSetManager::INamedSelectionSetManager()
    : FPStaticInterface(NAMEDSELSETMANAGER_INTERFACE, L"NamedSelectionSetManager", 0, nullptr, FP_CORE) {}

INamedSelectionSetManager* INamedSelectionSetManager::GetInstance() {
  // Kept for the whole process, as the scene is.
  static INamedSelectionSetManager* const manager = [] {
    // EmptySets itself calls GetInstance, so it must not run before this initialiser has finished;
    // here it is only handed over.
    OnSceneReplaced(EmptySets);
    return new INamedSelectionSetManager();
  }();
  return manager;
}

FPStatus INamedSelectionSetManager::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) {
  return FPS_NO_SUCH_FUNCTION;
}

// Filters at read time and leaves the stored handles alone. With members A, B, C and B deleted,
// the count is 2 and item 1 is C; after an undo, item 1 is B again.
std::vector<INode*> INamedSelectionSetManager::LiveMembers(const NamedSet& set) {
  std::vector<INode*> nodes;
  for (AnimHandle handle : set.members) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (node && node->IsInScene()) nodes.push_back(node);
  }
  return nodes;
}

std::vector<AnimHandle> INamedSelectionSetManager::Members(const Tab<INode*>& nodes) {
  std::vector<AnimHandle> members;
  for (INode* node : nodes) {
    if (!node || node->IsRootNode() || !node->IsInScene()) continue;
    const AnimHandle handle = Animatable::GetHandleByAnim(node);
    // The first occurrence fixes the place: A, B, A is stored as A, B.
    if (std::find(members.begin(), members.end(), handle) == members.end()) members.push_back(handle);
  }
  return members;
}

const MCHAR* INamedSelectionSetManager::GetNamedSelSetName(int setNum) const {
  return ValidIndex(setNum) ? sets_[static_cast<std::size_t>(setNum)].name.data() : nullptr;
}

int INamedSelectionSetManager::FindNamedSelSet(const MCHAR* name) const {
  if (!name) return -1;
  for (int i = 0; i < GetNumNamedSelSets(); ++i)
    if (sets_[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

int INamedSelectionSetManager::GetNamedSelSetItemCount(int setNum) const {
  return ValidIndex(setNum) ? static_cast<int>(LiveMembers(sets_[static_cast<std::size_t>(setNum)]).size()) : 0;
}

// Builds the whole live list for one item, so GetNamedSelSetList is the cheaper way to walk a set.
INode* INamedSelectionSetManager::GetNamedSelSetItem(int setNum, int i) const {
  if (!ValidIndex(setNum) || i < 0) return nullptr;
  const std::vector<INode*> nodes = LiveMembers(sets_[static_cast<std::size_t>(setNum)]);
  return i < static_cast<int>(nodes.size()) ? nodes[static_cast<std::size_t>(i)] : nullptr;
}

BOOL INamedSelectionSetManager::GetNamedSelSetList(Tab<INode*>& nodes, int setNum) const {
  nodes.ZeroCount();
  if (!ValidIndex(setNum)) return FALSE;
  for (INode* node : LiveMembers(sets_[static_cast<std::size_t>(setNum)])) nodes.Append(node);
  return TRUE;
}

BOOL INamedSelectionSetManager::AddNewNamedSelSet(const Tab<INode*>& nodes, const MCHAR* name) {
  if (!Valid(name) || FindNamedSelSet(name) >= 0) return FALSE;
  // The set is stored before the broadcast, so a listener can already find it by name.
  sets_.push_back(NamedSet{MSTR(name), Members(nodes)});
  Broadcast(NOTIFY_NAMED_SEL_SET_CREATED, MSTR(name));
  return TRUE;
}

BOOL INamedSelectionSetManager::AddLoadedNamedSelSet(const Tab<INode*>& nodes, const MCHAR* name) {
  if (!Valid(name) || FindNamedSelSet(name) >= 0) return FALSE;
  sets_.push_back(NamedSet{MSTR(name), Members(nodes)});
  return TRUE;
}

BOOL INamedSelectionSetManager::ReplaceNamedSelSet(const Tab<INode*>& nodes, int setNum) {
  if (!ValidIndex(setNum)) return FALSE;
  NamedSet& set = sets_[static_cast<std::size_t>(setNum)];
  set.members = Members(nodes);
  Broadcast(NOTIFY_NAMED_SEL_SET_RENAMED, set.name);
  return TRUE;
}

BOOL INamedSelectionSetManager::RemoveNamedSelSet(int setNum) {
  if (!ValidIndex(setNum)) return FALSE;
  // Copied first, because the erase destroys the stored name that the broadcast still needs.
  const MSTR name = sets_[static_cast<std::size_t>(setNum)].name;
  sets_.erase(sets_.begin() + setNum);
  Broadcast(NOTIFY_NAMED_SEL_SET_DELETED, name);
  return TRUE;
}

BOOL INamedSelectionSetManager::SetNamedSelSetName(int setNum, const MCHAR* name) {
  if (!ValidIndex(setNum) || !Valid(name)) return FALSE;
  const int other = FindNamedSelSet(name);
  // A set may be given the name it already has; that succeeds and is broadcast too.
  if (other >= 0 && other != setNum) return FALSE;
  sets_[static_cast<std::size_t>(setNum)].name = name;
  Broadcast(NOTIFY_NAMED_SEL_SET_RENAMED, MSTR(name));
  return TRUE;
}
