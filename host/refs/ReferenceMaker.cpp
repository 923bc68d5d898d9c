#include "ReferenceMaker.h"

#include "DependentWalk.h"
#include "HeldHandles.h"
#include "LinkIndex.h"
#include "ReferenceTarget.h"
#include "ReplaceRefRestore.h"
#include "SharedSlots.h"
#include "undo/Hold.h"

#include <algorithm>
#include <array>

namespace {

using TargetLinks = LinkIndex<ReferenceTarget>;
using DependentLinks = LinkIndex<ReferenceMaker>;

// The target behind a handle, or null once it is gone or being deleted.
// Handles are never reused, so a live handle is still the same object.
ReferenceTarget* LiveTarget(AnimHandle handle) {
  auto* target = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle));
  return target && !target->TestAFlag(A_IS_DELETED) ? target : nullptr;
}

// A maker of up to this many slots is searched whenever one of its slots
// lets go of a target; one of more only for a target it stored more than
// once (SharedSlots).
constexpr int kAlwaysSearched = 32;

// The slots of a maker of few slots that hold each target, counted once
// before all its references are dropped: dropping one then knows whether it
// was its target's last without searching every slot again. A target
// stored again meanwhile is counted by SharedSlots and searched as before.
class SlotCensus {
public:
  explicit SlotCensus(ReferenceMaker& maker) {
    const int slots = maker.NumRefs();
    if (slots > kAlwaysSearched) return;
    for (int i = 0; i < slots; ++i) {
      ReferenceTarget* target = maker.GetReference(i);
      if (!target) continue;
      if (Entry* entry = Find(target)) ++entry->slots;
      else entries_[used_++] = {target, 1};
    }
  }

  // Whether target was counted in one slot alone, the one now dropped.
  bool TakeLast(ReferenceTarget* target) {
    Entry* entry = Find(target);
    if (!entry || entry->slots == 0) return false;
    return --entry->slots == 0;
  }

private:
  struct Entry {
    ReferenceTarget* target;
    int slots;
  };

  Entry* Find(ReferenceTarget* target) {
    for (int i = 0; i < used_; ++i)
      if (entries_[i].target == target) return &entries_[i];
    return nullptr;
  }

  std::array<Entry, kAlwaysSearched> entries_;
  int used_ = 0;
};

// One more slot of maker holds target, which another already held: rare,
// and out of line, so that the replace keeps no value for the count's map
// across its calls.
[[gnu::noinline]] void CountShared(ReferenceMaker* maker, ReferenceTarget* target) {
  SharedSlots::Count(maker, target);
}

// Records a change of a slot for undo. Out of line: with the hold off, as
// while a scene is read, the replace keeps no value for it across its calls.
[[gnu::noinline]] void Record(ReferenceMaker* maker, int which, ReferenceTarget* old, ReferenceTarget* newTarget) {
  theHold.Put(new ReplaceRefRestore(maker, which, old, newTarget));
}

} // namespace

// The link of a maker to a target is let go of, and the notices of a change
// are sent, from here alone: defined beside ReplaceReference, they run in its
// frame.
void ReferenceTarget::Unlink(ReferenceMaker* maker, ReferenceTarget* target) {
  DependentIterator::Changing(target);
  DependentLinks::Remove(target->dependents_, maker);
  TargetLinks::Remove(maker->targets_, target);
  SharedSlots::Forget(maker, target);
}

void ReferenceTarget::TellSelf(RefMessage message) {
  if (!RefMsgsEnabled() || TestAFlag(A_IS_DELETED)) return;
  PartID part = PART_ALL;
  NotifyRefChanged(FOREVER, this, part, message, FALSE);
}

ReferenceMaker::~ReferenceMaker() {
  SetAFlag(A_IS_DELETED);
  // A target's own destructor left its targets already. The release is a
  // call of its own, so that this common way out saves and restores no
  // registers: every object a deletion frees passes here.
  if (targets_.empty()) return;
  [](ReferenceMaker* maker) __attribute__((noinline)) {
    maker->LetGoOfAllTargets();
    TargetLinks::Forget(maker->targets_);
  }(this);
}

// Nearly every reference a scene makes passes through ReplaceReference, so
// its three steps run in one frame instead of one call each.
[[gnu::always_inline]] inline RefResult ReferenceMaker::SwapSlot(int which, ReferenceTarget* old,
                                                                 RefTargetHandle newTarget, BOOL delOld, bool tell,
                                                                 bool lastSlotOfOld) {
  if (old == newTarget) return REF_SUCCEED;
  SetReference(which, newTarget);
  // What the maker really stored: a maker may refuse or adjust a target.
  ReferenceTarget* now = GetReference(which);

  bool joinedNow = false;
  if (now && now != old) {
    // The two lists mirror each other: the shorter one is searched, and none
    // when either is empty (a scene being read links mostly new objects).
    const std::size_t mine = targets_.size();
    const std::size_t theirs = now->dependents_.size();
    joinedNow = mine == 0 || theirs == 0 ||
                (mine < theirs ? !TargetLinks::ContainsOnce(targets_, now)
                               : !DependentLinks::ContainsOnce(now->dependents_, this));
    if (joinedNow) {
      // The lists mirror each other: this maker, not among the target's
      // dependents, does not list the target either, so neither list is
      // searched again.
      DependentIterator::Changing(now);
      DependentLinks::Append(now->dependents_, this);
      TargetLinks::Append(targets_, now);
    } else {
      CountShared(this, now);
    }
  }
  bool leftOld = false;
  if (old && old != now && (lastSlotOfOld || !HoldsInSomeSlot(old))) {
    ReferenceTarget::Unlink(this, old);
    leftOld = true;
  }

  // Nothing above called out (the slot store sends nothing), so the targets
  // are read in place until the first handler runs. From then on this maker,
  // the old and the new target may be deleted, so each is looked up again
  // by handle. While messages are off (a record's quiet change; a handler
  // may turn them off too) no target is told, so no handler runs: the test
  // is made here rather than in a call that would return at once.
  const AnimHandle oldHandle = GetHandleByAnim(old);
  bool handlersRan = false;
  if (joinedNow && tell && RefMsgsEnabled() && !now->TestAFlag(A_IS_DELETED)) {
    now->TellSelf(REFMSG_REF_ADDED);
    handlersRan = true;
  }
  if (leftOld) {
    ReferenceTarget* target = handlersRan ? LiveTarget(oldHandle) : old;
    if (target && tell && RefMsgsEnabled() && !target->TestAFlag(A_IS_DELETED)) {
      target->TellSelf(REFMSG_REF_DELETED);
      handlersRan = true;
    }
    if (handlersRan) target = LiveTarget(oldHandle);
    if (target && delOld) target->MaybeAutoDelete();
  }
  return REF_SUCCEED;
}

[[gnu::always_inline]] inline RefResult ReferenceMaker::ReplaceSlot(int which, ReferenceTarget* old,
                                                                    RefTargetHandle newTarget, BOOL delOld,
                                                                    bool lastSlotOfOld) {
  if (newTarget && newTarget->TestAFlag(A_IS_DELETED)) return REF_FAIL;
  if (old == newTarget) return REF_SUCCEED;
  // Only a target that references something, or this maker itself, can
  // lead back here; the list is read before the virtual question, and the
  // walk does not ask either again.
  if (newTarget &&
      (static_cast<ReferenceMaker*>(newTarget) == this || (!newTarget->targets_.empty() && IsReferenced())) &&
      newTarget->Reaches(this))
    return REF_FAIL;
  // A target being deleted cannot be brought back, so dropping it is not
  // recorded (its deletion empties the slot anyway).
  const bool oldDying = old && old->TestAFlag(A_IS_DELETED);
  if (theHold.Holding() && !oldDying && !TestAFlag(A_IS_DELETED)) Record(this, which, old, newTarget);
  return SwapSlot(which, old, newTarget, delOld, true, lastSlotOfOld);
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newTarget, BOOL delOld) {
  if (which < 0 || which >= NumRefs()) return REF_FAIL;
  ReferenceTarget* old = GetReference(which);
  // Nearly every reference a scene makes fills an empty slot, which lets go
  // of nothing: that path, compiled apart, keeps fewer values across its
  // calls than one that may let go of a target and delete it.
  if (!old) return ReplaceSlot(which, nullptr, newTarget, delOld, false);
  auto replaceHeld = [this](int slot, ReferenceTarget* held, RefTargetHandle target, BOOL del)
                         __attribute__((noinline)) { return ReplaceSlot(slot, held, target, del, false); };
  return replaceHeld(which, old, newTarget, delOld);
}

RefResult ReferenceMaker::MoveSlot(int which, ReferenceTarget* old, RefTargetHandle newTarget, bool lastSlotOfOld) {
  return ReplaceSlot(which, old, newTarget, FALSE, lastSlotOfOld);
}

RefResult ReferenceMaker::SwapReference(int which, RefTargetHandle newTarget, BOOL delOld, bool tell) {
  return SwapSlot(which, GetReference(which), newTarget, delOld, tell, false);
}

RefResult ReferenceMaker::DeleteReference(int which) { return ReplaceReference(which, nullptr); }

RefResult ReferenceMaker::DeleteAllRefsFromMe() {
  // A maker being deleted (its destructor drops what it holds) is put back by
  // nothing and hears nothing more, so nothing is recorded and no slot needs
  // searching: its slots are emptied, then its links dropped, in one walk
  // each, and only then are its targets told and the orphans deleted. No
  // target is released before every slot is empty, so none is read freed.
  // A call of its own: it needs none of the room of the census below.
  if (TestAFlag(A_IS_DELETED)) {
    [](ReferenceMaker* maker) __attribute__((noinline)) {
      for (int i = 0, slots = maker->NumRefs(); i < slots; ++i) {
        if (!maker->GetReference(i)) continue;
        maker->SetReference(i, nullptr);
        slots = maker->NumRefs();
      }
      maker->LetGoOfAllTargets();
    }(this);
    return REF_SUCCEED;
  }
  const AnimHandle self = GetHandleByAnim(this);
  SlotCensus census(*this);
  // The slot count is asked again only after a slot changed (handlers and
  // stores may change the layout), not for every empty slot.
  for (int i = 0, slots = NumRefs(); i < slots; ++i) {
    RefTargetHandle target = GetReference(i);
    if (!target) continue;
    // A target deleted while this maker is being taken apart (released by
    // an earlier slot) left this slot behind: the link is gone, so the slot
    // is only emptied and the freed target never read.
    if (!TargetLinks::Contains(targets_, target)) SetReference(i, nullptr);
    else ReplaceSlot(i, target, nullptr, TRUE, census.TakeLast(target) && !SharedSlots::Counted(this, target));
    if (GetAnimByHandle(self) != this) break;
    slots = NumRefs();
  }
  return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteAllRefsToTarget(RefTargetHandle target) {
  if (!target) return REF_SUCCEED;
  const AnimHandle self = GetHandleByAnim(this);
  const AnimHandle targetHandle = GetHandleByAnim(target);
  for (int i = 0; i < NumRefs(); ++i) {
    // Once the target is gone its address may be reused; stop comparing.
    if (GetAnimByHandle(targetHandle) != target) break;
    if (GetReference(i) == target) ReplaceReference(i, nullptr);
    if (GetAnimByHandle(self) != this) break;
  }
  return REF_SUCCEED;
}

int ReferenceMaker::DoEnumDependentsImpl(DependentEnumProc* proc) {
  if (!DependentWalk::FirstVisit(GetHandleByAnim(this))) return DEP_ENUM_CONTINUE;
  return proc->proc(this) == DEP_ENUM_HALT ? 1 : 0;
}

bool ReferenceMaker::HoldsInSomeSlot(ReferenceTarget* target) {
  // A maker of a few slots is simply searched; one of many (a helper holding
  // thousands of records) only for a target it stored more than once.
  const bool several = SharedSlots::Counted(this, target);
  const int slots = NumRefs();
  if (!several) {
    if (slots > kAlwaysSearched) return false;
    // Only whether it is held counts: the first slot holding it answers.
    for (int i = 0; i < slots; ++i)
      if (GetReference(i) == target) return true;
    return false;
  }
  int held = 0;
  for (int i = 0; i < slots; ++i)
    if (GetReference(i) == target) ++held;
  SharedSlots::Found(this, target, held);
  return held > 0;
}

void ReferenceMaker::LeaveAllTargets(HeldHandles& left) {
  if (targets_.empty()) return;
  // Nothing here calls out, so the list is read in place and emptied at once.
  for (ReferenceTarget* target : targets_) {
    if (!target) continue;
    DependentIterator::Changing(target);
    DependentLinks::Remove(target->dependents_, this);
    left.Push(GetHandleByAnim(target));
  }
  SharedSlots::ForgetMaker(this, targets_);
  TargetLinks::Clear(targets_);
}

void ReferenceMaker::ReleaseAllTargets() {
  HeldHandles left;
  LeaveAllTargets(left);
  for (std::size_t i = left.size(); i-- > 0;) {
    const AnimHandle handle = left[i];
    if (ReferenceTarget* target = LiveTarget(handle)) target->TellSelf(REFMSG_REF_DELETED);
    if (ReferenceTarget* target = LiveTarget(handle)) target->MaybeAutoDelete();
  }
}

void ReferenceMaker::ReleaseSlots() {
  // Each target's later slots are looked for among those emptied (below), a
  // short search in a maker of few slots; one of more lets go of them slot
  // by slot.
  int slots = NumRefs();
  if (slots > kAlwaysSearched) {
    DeleteAllRefsFromMe();
    return;
  }
  // The stores send nothing, so the targets are read in place until the
  // first is told. A slot whose target is not linked (one deleted before
  // its turn left it behind) is only emptied: the target is never read.
  HeldHandles held;
  for (int i = 0; i < slots; ++i) {
    ReferenceTarget* target = GetReference(i);
    if (!target) continue;
    SetReference(i, nullptr);
    if (TargetLinks::Contains(targets_, target)) held.Push(GetHandleByAnim(target));
    slots = NumRefs();
  }
  // Each target is let go at the last slot that held it, and keeps its link
  // until then: whatever the handlers do to it before its turn (delete it,
  // let go of it elsewhere) happens as it would, slot by slot.
  const AnimHandle self = GetHandleByAnim(this);
  for (std::size_t i = 0; i < held.size(); ++i) {
    const AnimHandle handle = held[i];
    bool later = false;
    for (std::size_t j = i + 1; j < held.size() && !later; ++j) later = held[j] == handle;
    if (later) continue;
    // A handler freed this maker: its destructor let go of the rest.
    if (GetAnimByHandle(self) != this) return;
    // The link is dropped here rather than by Unlink: taking the target off
    // this maker's list first answers whether a handler let go of it already,
    // and the list is not searched a second time.
    ReferenceTarget* target = LiveTarget(handle);
    if (!target || !TargetLinks::Remove(targets_, target)) continue;
    DependentIterator::Changing(target);
    DependentLinks::Remove(target->dependents_, this);
    SharedSlots::Forget(this, target);
    target->TellSelf(REFMSG_REF_DELETED);
    if ((target = LiveTarget(handle))) target->MaybeAutoDelete();
  }
}

void ReferenceMaker::LetGoOfAllTargets() {
  // Most makers that go depend on one target (a record on its animatable):
  // it is left and told as the two steps would, without a run of handles.
  if (targets_.size() == 1 && targets_[0]) {
    ReferenceTarget* target = targets_[0];
    const AnimHandle handle = GetHandleByAnim(target);
    DependentIterator::Changing(target);
    DependentLinks::Remove(target->dependents_, this);
    TargetLinks::Clear(targets_);
    SharedSlots::Forget(this, target);
    target->TellSelf(REFMSG_REF_DELETED);
    if ((target = LiveTarget(handle))) target->MaybeAutoDelete();
    return;
  }
  HeldHandles left;
  LeaveAllTargets(left);
  FinishRelease(left);
}

void ReferenceMaker::FinishRelease(const HeldHandles& left) {
  for (std::size_t i = 0; i < left.size(); ++i) {
    const AnimHandle handle = left[i];
    if (ReferenceTarget* target = LiveTarget(handle)) target->TellSelf(REFMSG_REF_DELETED);
    if (ReferenceTarget* target = LiveTarget(handle)) target->MaybeAutoDelete();
  }
}
