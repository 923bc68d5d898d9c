#include "ExclList.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "scene/INode.h"
#include "undo/Hold.h"
#include "undo/RestoreObj.h"

#include <algorithm>

namespace {

// A list loaded from a file names at most this many nodes: a damaged count
// must not size the owner's slot table.
constexpr ULONG kMaxLoadedCount = 1u << 20;

// The undo record of one change of a list: the whole list before and after.
// The owner is named by handle, the nodes too (they live on the scene's
// terms): a node gone from the scene since comes back as a null entry.
class ExclListRestore : public RestoreObj {
public:
  ExclListRestore(ReferenceTarget* owner, int which, ExclList::State before, ExclList::State after)
      : owner_(Animatable::GetHandleByAnim(owner)), which_(which), before_(std::move(before)),
        after_(std::move(after)) {}

  void Restore(int /*isUndo*/) override { Put(before_); }
  void Redo() override { Put(after_); }
  int Size() override { return static_cast<int>(sizeof(*this) + 8 * (before_.nodes.size() + after_.nodes.size())); }
  MSTR Description() override { return MSTR(L"Node list"); }

private:
  void Put(const ExclList::State& state) {
    auto* owner = dynamic_cast<ExclListOwner*>(Animatable::GetAnimByHandle(owner_));
    if (!owner) return;
    if (ExclList* list = owner->GetOwnedExclList(which_)) list->Put(state);
  }

  AnimHandle owner_;
  int which_;
  ExclList::State before_;
  ExclList::State after_;
};

ExclList::State StateOf(const Tab<INode*>& nodes, ULONG flags) {
  ExclList::State state;
  state.flags = flags;
  for (INode* node : nodes) state.nodes.push_back(Animatable::GetHandleByAnim(node));
  return state;
}

bool Listable(INode* node) { return node && !node->IsRootNode() && node->IsInScene(); }

} // namespace

ExclList::ExclList(ReferenceTarget* owner, int which) : owner_(owner), which_(which) {}

ExclList& ExclList::operator=(const ExclList& other) {
  if (this != &other) Change(other.nodes_, other.flags_);
  return *this;
}

int ExclList::FindNode(INode* node) const { return node ? nodes_.Find(node) : -1; }

int ExclList::AddNode(INode* node) {
  if (!Listable(node)) return -1;
  if (const int at = FindNode(node); at >= 0) return at;
  Tab<INode*> next = nodes_;
  next.Append(node);
  Change(next, flags_);
  return FindNode(node);
}

BOOL ExclList::RemoveNode(int i) {
  if (i < 0 || i >= Count()) return FALSE;
  // Only the slots from i on change: a list emptied from its end, as a scan
  // dropping deleted nodes does, costs in proportion to what it drops.
  if (theHold.Holding()) {
    Tab<INode*> next = nodes_;
    next.Delete(i, 1);
    theHold.Put(new ExclListRestore(owner_, which_, Capture(), StateOf(next, flags_)));
  }
  if (auto* lists = dynamic_cast<ExclListOwner*>(owner_)) {
    theHold.Suspend();
    // Each node moving down is held in its new slot before its old one
    // empties, as in Assign.
    const int first = lists->GetExclListFirstRef(which_);
    const int last = Count() - 1;
    for (int j = i; j < last; ++j) owner_->ReplaceReference(first + j, nodes_[j + 1], FALSE);
    owner_->ReplaceReference(first + last, nullptr, FALSE);
    nodes_.SetCount(last);
    theHold.Resume();
  }
  owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  return TRUE;
}

BOOL ExclList::RemoveNode(INode* node) { return RemoveNode(FindNode(node)); }

void ExclList::SetNodes(const Tab<INode*>& nodes) {
  Tab<INode*> next;
  for (INode* node : nodes)
    if (Listable(node) && next.Find(node) < 0) next.Append(node);
  Change(next, flags_);
}

void ExclList::SetFlag(ULONG flag, BOOL on) { Change(nodes_, on ? (flags_ | flag) : (flags_ & ~flag)); }

RefTargetHandle ExclList::GetRef(int i) const { return i >= 0 && i < Count() ? nodes_[i] : nullptr; }

void ExclList::SetRef(int i, RefTargetHandle target) {
  if (i >= 0 && i < Count()) nodes_[i] = dynamic_cast<INode*>(target);
}

IOResult ExclList::Save(ISave* isave, USHORT chunkId) const {
  const ULONG values[2] = {flags_, static_cast<ULONG>(Count())};
  ULONG written = 0;
  isave->BeginChunk(chunkId);
  const IOResult res = isave->Write(values, sizeof(values), &written);
  isave->EndChunk();
  return res;
}

IOResult ExclList::Load(ILoad* iload) {
  ULONG values[2] = {0, 0};
  ULONG read = 0;
  nodes_.ZeroCount();
  if (iload->CurChunkLength() != sizeof(values) || iload->Read(values, sizeof(values), &read) != IO_OK ||
      values[1] > kMaxLoadedCount)
    return IO_ERROR;
  flags_ = values[0];
  nodes_.SetCount(static_cast<int>(values[1]));
  return IO_OK;
}

ExclList::State ExclList::Capture() const { return StateOf(nodes_, flags_); }

void ExclList::Put(const State& state) {
  Tab<INode*> nodes;
  for (AnimHandle handle : state.nodes) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    nodes.Append(Listable(node) ? node : nullptr);
  }
  Assign(nodes, state.flags);
  owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void ExclList::Change(const Tab<INode*>& nodes, ULONG flags) {
  if (nodes == nodes_ && flags == flags_) return;
  if (theHold.Holding()) theHold.Put(new ExclListRestore(owner_, which_, Capture(), StateOf(nodes, flags)));
  Assign(nodes, flags);
  owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void ExclList::Assign(const Tab<INode*>& nodes, ULONG flags) {
  auto* lists = dynamic_cast<ExclListOwner*>(owner_);
  flags_ = flags;
  if (!lists) return;
  // The list's own record covers the slot changes.
  theHold.Suspend();
  // Grow first, fill the leading slots, then empty and drop the rest: a node
  // that only moves to another slot is held throughout, so its owner stays
  // its dependent without leaving and joining again.
  const int keep = nodes.Count();
  const int wide = std::max(keep, Count());
  nodes_.SetCount(wide);
  for (int i = 0; i < wide; ++i) {
    const int slot = lists->GetExclListFirstRef(which_) + i;
    owner_->ReplaceReference(slot, i < keep ? nodes[i] : nullptr, FALSE);
  }
  nodes_.SetCount(keep);
  theHold.Resume();
}
