// The sub-animatable tree of RefBase: the walks that build it (one that also
// makes the records the classifier asks for, one that only builds the tree),
// the comparison that turns structure changes of the live object into
// Replaced, Added and Removed records, the record-making helpers it shares
// with the node records and the kinds, and the reference-message handler that
// decides when the tree is compared, rebuilt at once, or rebuilt when the
// current batch ends.
#include "records/RefBase.h"

#include "entry/Resources.h"
#include "notify/Notify.h"
#include "objects/CustAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "records/AnimPath.h"
#include "records/KindClassifier.h"
#include "records/RefAnim.h"
#include "records/RefSubAnim.h"
#include "records/SpareRecords.h"
#include "script/Listener.h"
#include "util/OperationState.h"
#include "util/RefMsgsOff.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A walk does not enter an animatable whose name path holds more names: an
// animatable at this depth has no children in the tree (both walks keep
// none, so that the comparison finds the trees they build alike).
constexpr int kMaxPathDepth = 99;
// The depth most paths stay within.
constexpr int kUsualPathDepth = 8;

// The kind codes the tree makes records with.
constexpr int kCustAttribKind = 0x30007;
constexpr int kNodeKind = 0x44000B;
constexpr int kModifierKind = 0x30014;
// A change message with this part id asks for nothing; with 214 only for a
// comparison at the next collect.
constexpr PartID kIgnoredPart = 0x20000000;
constexpr PartID kLaterComparePart = 214;
constexpr int kTabItemNameId = 30;


template <typename T> Tab<T> Extended(const Tab<T>& path, const T& item) {
  Tab<T> longer = path;
  longer.Append(item);
  return longer;
}

// The walk's path one step longer and back again. The step's name is moved
// in: a name past a few characters lives in a heap block.
void PushPathStep(PathNames& names, PathNumbers& numbers, WStr&& name, int number) {
  const int at = names.Count();
  names.SetCount(at + 1);
  names[at] = std::move(name);
  numbers.Append(number);
}
void PopPathStep(PathNames& names, PathNumbers& numbers) {
  names.SetCount(names.Count() - 1);
  numbers.SetCount(numbers.Count() - 1);
}

// The records a walk made, each with the slot of its owner it goes into.
using MadeRecords = std::vector<std::pair<int, RefAnim*>>;

// The owner references the records its walk made, quietly as any record is
// added: messages go off once for them all, where they went off and on for
// each (two calls into the host a record). Each record's own reference to
// its animatable announced itself as the record was made.
void HoldMadeRecords(RefBase* owner, MadeRecords& made) {
  if (made.empty()) return;
  RefMsgsOff off;
  owner->ReplaceWithRecords(made);
  made.clear();
}

} // namespace

// The path of the record-making walk, grown and shrunk one step at a time.
// Each depth keeps a name block of its own, which holds the name of the
// step at that depth for as long as the walk is below it: the path child's
// name is written into it (GetPathSub writes into the name it is handed),
// so that the walk allocates for a name only when it is longer than the
// names met before at that depth, and a step costs no more than its number.
// The records copy the names from the blocks.
struct RefBase::WalkPath {
  PathNumbers numbers;
  // The records made on the walk, referenced by their owner when it ends.
  MadeRecords made;
  // The owner's kept records, bound in place of new ones, or null.
  SpareRecords* spares = nullptr;

  WalkPath() {
    numbers.Resize(kUsualPathDepth);
    blocks_.Resize(kUsualPathDepth);
  }
  // Empties the path and the records made, keeping their blocks.
  void Clear() {
    numbers.SetCount(0);
    made.clear();
    spares = nullptr;
  }
  int Depth() const { return numbers.Count(); }
  // The names of the steps, outermost first.
  PathNamesView Names() const { return PathNamesView(blocks_.begin(), blocks_.begin() + Depth()); }
  // The block for the name of the next step; valid until the path next grows.
  MSTR& NextName() {
    const int at = Depth();
    if (blocks_.Count() <= at) blocks_.SetCount(at + 1);
    return blocks_[at];
  }
  // The step whose name NextName holds.
  void Push(int number) { numbers.Append(number); }
  void Pop() { numbers.SetCount(Depth() - 1); }

private:
  PathNames blocks_;
};

// One build of a record's tree, with the walk's path. The blocks of both are
// kept from one build to the next: a build from nothing allocated the path's
// lists, a name block per depth (for the names too long to live without
// one) and the tree's table through every doubling, a dozen blocks
// per merged node. A build that starts while another runs (a record made or
// refreshed from inside a walk) works in fresh blocks of its own. The
// borrowed blocks go back when the build ends, also by an exception.
class RefBase::TreeBuild {
public:
  explicit TreeBuild(RefSubAnimTree& tree) : tree_(tree) {
    static Kept kept;
    kept_ = &kept;
    if (kept.inUse) {
      own_ = std::make_unique<Kept>();
      kept_ = own_.get();
    }
    kept_->inUse = true;
    kept_->path.Clear();
    tree_.BeginBuild(kept_->room);
  }
  ~TreeBuild() {
    tree_.EndBuild(kept_->room);
    kept_->inUse = false;
  }
  TreeBuild(const TreeBuild&) = delete;
  TreeBuild& operator=(const TreeBuild&) = delete;

  WalkPath& Path() { return kept_->path; }

private:
  struct Kept {
    RefSubAnimTree::Room room;
    WalkPath path;
    bool inUse = false;
  };

  RefSubAnimTree& tree_;
  Kept* kept_ = nullptr;
  std::unique_ptr<Kept> own_;
};

namespace {

// Whether the stored tree entry still stands for the live child.
bool Matches(RefSubAnim* stored, Animatable* live) { return stored ? stored->GetAnim() == live : live == nullptr; }

MSTR CustAttribName(Animatable* attribute) {
  auto* ca = dynamic_cast<CustAttrib*>(attribute);
  return ca ? MSTR(ca->GetName(true)) : MSTR();
}

bool HasRemoved(RefAnim* record) { return record->TestFlag(RefAnim::Removed) != 0; }

} // namespace

// ---------------------------------------------------------------------------
// The walks.

void RefBase::FreeSubAnimTree() { subAnimTree_.Clear(); }

void RefBase::RebuildTreeAndRefAnims(SpareRecords* spares) {
  BusyScope busy(*this);
  Animatable* root = GetRootAnim();
  if (!root) return;
  TreeBuild build(subAnimTree_);
  const int top = subAnimTree_.Reset(root);
  const PathParent level(root, nullptr, -1);
  const int count = NumPathSubs(level);
  subAnimTree_.ReserveChildren(top, count);
  // One path grows and shrinks with the walk: each record copies it once.
  WalkPath& path = build.Path();
  path.spares = spares;
  // A record that holds no RefAnim yet (a fresh one) can only own those this
  // walk makes, each at a path of its own: while nothing else adds to the
  // table, no record needs to be looked for among the animatable's
  // dependents.
  // A walk with spares looks for each record as one over held records does.
  bool holdsAny = spares && !spares->Empty();
  for (int i = 0; i < refAnims_.Count() && !holdsAny; ++i) holdsAny = refAnims_[i] != nullptr;
  int walkEntries = holdsAny ? -1 : refAnims_.Count();
  MSTR* name = &path.NextName();
  // A record is made with nothing referencing it: its owner references the
  // records after the walk, also when the walk throws.
  try {
    for (int i = 0; i < count; ++i) {
      Animatable* child = GetCountedPathSub(level, i, *name, EmptyChildName::Unwritten);
      if (!child) continue;
      path.Push(i);
      BuildSubAnimLevel(child, root, top, i, path, -1, walkEntries);
      path.Pop();
      name = &path.NextName();
    }
  } catch (...) {
    HoldMadeRecords(this, path.made);
    throw;
  }
  HoldMadeRecords(this, path.made);
}

void RefBase::BuildSubAnimLevel(Animatable* anim, Animatable* context, int parent, int slot, WalkPath& path,
                                int tabIndex, int& walkEntries) {
  const PathNumbers& numbers = path.numbers;
  const PathParent level(anim, context, tabIndex);
  const bool keepsNames = RefSubAnimTree::KeepsNames(level);
  const int node = subAnimTree_.SetChild(parent, slot, level);
  // Counted once, for the kind's rules and for the walk below: making a
  // record only references the animatable, so the count stays.
  const int all = NumPathSubs(level);

  int code = 0;
  RefAnim* record = nullptr;
  if (tabIndex < 0) {
    code = GetRefAnimKind(level, all);
    if (code & KindFlagCreate) {
      const bool onlyThisWalk = walkEntries >= 0 && walkEntries == refAnims_.Count();
      record = onlyThisWalk ? nullptr : HeldOrSpareRefAnim(code, anim, path);
      if (!record) {
        record = MakeRefAnim(code, anim, path.Names(), numbers, kStateNew);
        const bool untouched = onlyThisWalk && refAnims_.Count() == walkEntries;
        refAnims_.Append(nullptr);
        if (record) path.made.emplace_back(refAnims_.Count(), record);
        walkEntries = untouched ? refAnims_.Count() : -1;
      }
    }
  }

  // Without KindFlagDescend only the custom-attribute container is walked,
  // and a level without one keeps no children: nothing reads them (the
  // comparison stops at such a record, and the tree-only walk keeps none),
  // and most records' animatables carry no custom attributes.
  const bool walksAll = code == 0 || (code & KindFlagDescend);
  int count = path.Depth() >= kMaxPathDepth ? 0 : walksAll ? all : std::min(all, 1);
  if (count == 1 && !walksAll && !keepsNames && anim->GetCustAttribContainer() == nullptr) count = 0;
  subAnimTree_.ReserveChildren(node, count, keepsNames);
  // Only the names of a level the tree keeps them for, and the path's names
  // of present children (a record below copies them), are read: an empty
  // child ends its walk there.
  const EmptyChildName emptyName = keepsNames ? EmptyChildName::FromRule : EmptyChildName::Unwritten;
  // The children share a depth and so a name block, found again only after
  // a walk below, which may have moved the blocks.
  MSTR* name = &path.NextName();
  for (int i = 0; i < count; ++i) {
    Animatable* child = GetCountedPathSub(level, i, *name, emptyName);
    if (keepsNames) subAnimTree_.AppendName(node, *name);
    if (!child) {
      // Most path children are empty (parameters without a controller,
      // unused node slots): their slot is empty already, their walk costs no
      // step and no call, and the record is not asked whether it changed a
      // part that is not there.
    } else if (i > 0 && record && !record->IsUnchanged(i - 1)) {
      // A changed part of the record's animatable: the record keeps it as a
      // whole, nothing below gets records of its own.
      subAnimTree_.SetChild(node, i, child);
    } else {
      path.Push(i);
      BuildSubAnimLevel(child, anim, node, i, path, child == anim ? i - 1 : -1, walkEntries);
      path.Pop();
      name = &path.NextName();
    }
  }
}

RefAnim* RefBase::HeldOrSpareRefAnim(int code, Animatable* anim, WalkPath& path) {
  if (RefAnim* held = FindRefAnimOfOwner(this, anim, path.numbers)) return held;
  if (!path.spares) return nullptr;
  // A spare is this record's reference already: its entry holds it from
  // the start.
  RefAnim* spare = TakeSpareRecord(*path.spares, code, anim, path.Names(), path.numbers);
  if (spare) refAnims_.Append(spare);
  return spare;
}

void RefBase::RebuildSubAnimTree() {
  BusyScope busy(*this);
  Animatable* root = GetRootAnim();
  if (!root) return;
  TreeBuild build(subAnimTree_);
  const int top = subAnimTree_.Reset(root);
  const PathParent level(root, nullptr, -1);
  const int count = NumPathSubs(level);
  subAnimTree_.ReserveChildren(top, count);
  MSTR name;
  for (int i = 0; i < count; ++i) {
    Animatable* child = GetCountedPathSub(level, i, name, EmptyChildName::Unwritten);
    if (child) BuildSubAnimTreeLevel(child, root, top, i, -1, 1);
  }
}

void RefBase::BuildSubAnimTreeLevel(Animatable* anim, Animatable* context, int parent, int slot, int tabIndex,
                                    int depth) {
  const PathParent level(anim, context, tabIndex);
  const int node = subAnimTree_.SetChild(parent, slot, level);
  const int code = GetRefAnimKind(level, -1);
  if (code != 0 && !(code & KindFlagDescend)) return;
  // depth is the length of the name path that reaches anim, so this stops
  // where the record-making walk stops.
  if (depth >= kMaxPathDepth) return;
  const int count = NumPathSubs(level);
  subAnimTree_.ReserveChildren(node, count);
  const bool keepsNames = subAnimTree_.KeepsNames(node);
  const EmptyChildName emptyName = keepsNames ? EmptyChildName::FromRule : EmptyChildName::Unwritten;
  // One name block for the level's children (GetPathSub writes into it).
  MSTR name;
  for (int i = 0; i < count; ++i) {
    Animatable* child = GetCountedPathSub(level, i, name, emptyName);
    if (child) BuildSubAnimTreeLevel(child, anim, node, i, child == anim ? i - 1 : -1, depth + 1);
    if (keepsNames) subAnimTree_.AppendName(node, name);
  }
}

// ---------------------------------------------------------------------------
// The comparison.

void RefBase::Refresh() {
  BusyScope busy(*this);
  OperationStateScope state(RefreshingRecord);
  dirty_ = false;
  Animatable* root = GetRootAnim();
  RefSubAnim* tree = subAnimTree_.Root();
  if (root && tree && tree->GetAnim() == root) DiffSubAnimTree(tree, nullptr, PathNames(), PathNumbers(), -1);
  RebuildSubAnimTree();
}

void RefBase::DiffSubAnimTree(RefSubAnim* node, Animatable* context, const PathNames& names,
                              const PathNumbers& numbers, int tabIndex) {
  // One path grows and shrinks with the comparison, as with the walks: a
  // path copied for every child compared cost more than the comparison.
  PathNames path = names;
  PathNumbers pathNumbers = numbers;
  path.Resize(names.Count() + kUsualPathDepth);
  pathNumbers.Resize(numbers.Count() + kUsualPathDepth);
  DiffSubAnimLevel(node, context, path, pathNumbers, tabIndex);
}

void RefBase::DiffSubAnimLevel(RefSubAnim* node, Animatable* context, PathNames& names, PathNumbers& numbers,
                               int tabIndex) {
  if (!node || !node->GetAnim()) return;
  Animatable* anim = node->GetAnim();
  const int code = GetRefAnimKind(anim, context);
  if (code != 0 && !(code & KindFlagDescend) && code != kNodeKind) return;

  const int stored = node->NumChildren();
  const int live = NumPathSubs(anim, context, tabIndex);

  if (live == stored) {
    for (int i = 0; i < live; ++i) {
      MSTR name;
      Animatable* child = GetPathSub(anim, context, i, name, tabIndex);
      RefSubAnim* entry = node->GetChild(i);
      PushPathStep(names, numbers, std::move(name), i);
      if (child && child == anim) {
        DiffSubAnimLevel(entry, anim, names, numbers, i - 1);
      } else if (Matches(entry, child)) {
        DiffSubAnimLevel(entry, anim, names, numbers, -1);
      } else if (i == 0 && IsCustAttribContainer(child) && (!entry || !entry->GetAnim())) {
        // A custom-attribute container came up where there was none: its
        // first attribute was added locally.
        auto* container = dynamic_cast<ICustAttribContainer*>(child);
        CustAttrib* first = container && container->GetNumCustAttribs() > 0 ? container->GetCustAttrib(0) : nullptr;
        if (first && IsTrackedCustAttrib(first)) {
          PushPathStep(names, numbers, MSTR(first->GetName(true)), 1);
          AddRefAnim(MakeRefAnim(kCustAttribKind, first, names, numbers, RefAnim::Added));
          PopPathStep(names, numbers);
        }
      } else {
        AddSubAnimRefAnims(child, anim, names, numbers, TRUE, TRUE);
      }
      PopPathStep(names, numbers);
    }
    return;
  }

  if (IsCustAttribContainer(anim)) {
    DiffCustAttribContainer(node, anim, context, names, numbers, tabIndex, live);
    return;
  }

  if (!HasDynamicSubAnims(anim, context)) return;
  // Child 0, the custom-attribute container, is left alone.
  for (int i = 1; i < live; ++i) {
    MSTR name;
    Animatable* child = GetPathSub(anim, context, i, name, tabIndex);
    PushPathStep(names, numbers, std::move(name), i);
    AddSubAnimRefAnims(child, anim, names, numbers, TRUE, FALSE);
    PopPathStep(names, numbers);
  }
  for (int i = live; i < stored; ++i) {
    MSTR name;
    GetPathSub(anim, context, i, name, tabIndex);
    PushPathStep(names, numbers, std::move(name), i);
    DeleteRefAnimsUnderPath(names, numbers, nullptr);
    PopPathStep(names, numbers);
  }
}

void RefBase::DiffCustAttribContainer(RefSubAnim* node, Animatable* container, Animatable* context,
                                      const PathNames& names, const PathNumbers& numbers, int tabIndex,
                                      int liveCount) {
  const int stored = node->NumChildren();
  // The first position whose live child no longer is the stored one.
  auto firstMismatch = [&](int limit) {
    for (int i = 0; i < limit; ++i) {
      MSTR name;
      Animatable* child = GetPathSub(container, context, i, name, tabIndex);
      if (child != container && !Matches(node->GetChild(i), child)) return i;
    }
    return limit;
  };

  if (liveCount == stored + 1) {
    // One attribute added at k: the records of the attributes after it move
    // one number up (from the top down, so each moves once).
    const int k = firstMismatch(stored);
    for (int f = liveCount - 1; f >= k + 1; --f) RenumberRecords(numbers, f - 1, f);
    MSTR name;
    Animatable* added = GetPathSub(container, context, k, name, tabIndex);
    if (IsTrackedCustAttrib(added))
      AddRefAnim(MakeRefAnim(kCustAttribKind, added, Extended(names, name), Extended(numbers, k),
                             RefAnim::Added));
    return;
  }

  if (liveCount == stored - 1) {
    // One attribute removed at k: its record goes, a Removed record keeps its
    // name, and the attributes after it move one number down.
    const int k = firstMismatch(liveCount);
    if (k < subAnimTree_.NumNames(*node)) {
      const PathNames removedNames = Extended(names, subAnimTree_.GetName(*node, k));
      const PathNumbers removedNumbers = Extended(numbers, k);
      for (int i = 0; i < refAnims_.Count(); ++i) {
        RefAnim* record = refAnims_[i];
        if (record && !HasRemoved(record) && record->GetPathByNumber() == removedNumbers) {
          DeleteReference(i + 1);
          break;
        }
      }
      AddRefAnim(MakeRefAnim(kCustAttribKind, nullptr, removedNames, removedNumbers, RefAnim::Removed));
    }
    for (int f = k; f <= liveCount - 1; ++f) RenumberRecords(numbers, f + 1, f);
  }
}

void RefBase::RenumberRecords(const PathNumbers& prefix, int from, int to) {
  const int level = prefix.Count();
  for (RefAnim* record : GetRefAnims()) {
    if (!record || HasRemoved(record)) continue;
    PathNumbers path = record->GetPathByNumber();
    if (path.Count() <= level || path[level] != from) continue;
    bool under = true;
    for (int i = 0; i < level && under; ++i) under = path[i] == prefix[i];
    if (!under) continue;
    path[level] = to;
    record->SetPathByNumber(path, TRUE);
  }
}

// ---------------------------------------------------------------------------
// Record-making helpers.

void RefBase::AddSubAnimRefAnims(Animatable* anim, Animatable* parent, const PathNames& names,
                                 const PathNumbers& numbers, BOOL dropOld, BOOL allowEmpty) {
  if (names.Count() > kMaxPathDepth) return;
  if (dropOld) DeleteRefAnimsUnderPath(names, numbers, nullptr);

  if (anim) {
    const int code = GetRefAnimKind(anim, parent);
    int recordCode = 0;
    if (code == 0) {
      recordCode = KindGeneric;
    } else if ((code & (KindFlagCreate | KindFlagCreateOnReplace)) && !(code & KindFlagNoCreate)) {
      recordCode = (code & KindFlagNested) ? code : KindGeneric;
    } else if (code & KindFlagDescend) {
      const int tabIndex = anim == parent && numbers.Count() > 0 ? numbers[numbers.Count() - 1] - 1 : -1;
      const int count = NumPathSubs(anim, parent, tabIndex);
      for (int i = 0; i < count; ++i) {
        MSTR name;
        Animatable* child = GetPathSub(anim, parent, i, name, tabIndex);
        AddSubAnimRefAnims(child, anim, Extended(names, name), Extended(numbers, i), FALSE, FALSE);
      }
    }
    if (recordCode) AddRefAnim(MakeRefAnim(recordCode, anim, names, numbers, RefAnim::Replaced));
    return;
  }

  if (!allowEmpty || !parent || numbers.Count() == 0) return;
  // The local object emptied a slot that may be empty: an empty record
  // remembers that.
  const int last = numbers[numbers.Count() - 1];
  bool keep;
  switch (parent->SuperClassID()) {
  case PARAMETER_BLOCK_CLASS_ID:
    keep = last > 0;
    break;
  case PARAMETER_BLOCK2_CLASS_ID:
    keep = last > 0 || (names.Count() > 0 && names[names.Count() - 1] == GetString(kTabItemNameId));
    break;
  default:
    keep = last > 0 && parent->CanDeleteSubAnim(last - 1);
    break;
  }
  if (keep) AddRefAnim(MakeRefAnim(KindGeneric, nullptr, names, numbers, RefAnim::Replaced));
}

void RefBase::AddRefAnimForAnim(Animatable* anim, Animatable* context, const PathNames& names,
                                const PathNumbers& numbers, BOOL dropOld) {
  if (dropOld) DeleteRefAnimsUnderPath(names, numbers, nullptr);
  const int code = GetRefAnimKind(anim, context);
  AddRefAnim(MakeRefAnim((code & KindFlagNested) ? code : KindGeneric, anim, names, numbers, RefAnim::Replaced));
}

void RefBase::AddRefAnimForPath(Animatable* anim, const PathNames& names, const PathNumbers& numbers) {
  if (!anim || !anim->CanCopyAnim()) return;
  DeleteRefAnimsUnderPath(names, numbers, nullptr);
  const SClass_ID sc = anim->SuperClassID();
  const int code = (sc == OSM_CLASS_ID || sc == WSM_CLASS_ID) ? kModifierKind : KindGeneric;
  AddRefAnim(MakeRefAnim(code, anim, names, numbers, RefAnim::Modified));
}

BOOL IsTrackedCustAttrib(Animatable* attribute) {
  if (!attribute || attribute->CanCopyAnim()) return FALSE;
  return CustAttribName(attribute) == L"KstudioMatData" ? FALSE : TRUE;
}

// ---------------------------------------------------------------------------
// Messages and the deferred rebuild.

RefResult RefBase::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                    BOOL) {
  // Whatever fails here must not reach the host's message dispatch.
  try {
    HandleRefMessage(hTarget, partID, message);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefBase::HandleRefMessage(RefTargetHandle hTarget, PartID partID, RefMessage message) {
  if (!hTarget || hTarget != target_) return;
  const OperationState state = GetOperationState();
  if (state == Loading) {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) DeferRebuild();
    return;
  }
  if (state != Idle) return;
  if (IsHoldRestoring()) {
    // Undo and redo are never learned as local changes; the tree only
    // follows the structure, and the next collect compares.
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      RebuildSubAnimTree();
      SetDirty();
    }
    return;
  }
  if (message != REFMSG_CONTROLREF_CHANGE && message != REFMSG_SUBANIM_STRUCTURE_CHANGED &&
      message != REFMSG_KV_HOST_EVENT)
    return;
  if (partID == kIgnoredPart) return;
  if (partID == kLaterComparePart) SetDirty();
  else Refresh();
}

void RefBase::DeferRebuild() {
  if (busy_ || rebuildPending_) return;
  rebuildPending_ = true;
  RegisterNotification(DeferredRebuildProc, this, NOTIFY_KV_DEFERRED_REBUILD);
}

void RefBase::DeferredRebuildProc(void* param, NotifyInfo*) {
  auto* record = static_cast<RefBase*>(param);
  try {
    record->OnDeferredRebuild();
  } catch (const MAXException& e) {
    record->WriteNotifyError(&e);
  } catch (...) {
    record->WriteNotifyError(nullptr);
  }
}

void RefBase::OnDeferredRebuild() {
  UnRegisterNotification(DeferredRebuildProc, this, NOTIFY_KV_DEFERRED_REBUILD);
  rebuildPending_ = false;
  RebuildSubAnimTree();
}

void RefBase::WriteNotifyError(const MAXException* inner) {
  MSTR line(L"\nError Handling Change In ");
  try {
    line += GetTypeName();
  } catch (...) {
    line.Append(L"RefBase");
  }
  line.Append(L": ");
  line += inner ? inner->ErrorMessage() : MSTR(L"Unknown Error");
  the_listener->wputs(line.data());
  the_listener->flush();
}
