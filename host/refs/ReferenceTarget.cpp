#include "ReferenceTarget.h"

#include "DependentWalk.h"
#include "HeldHandles.h"
#include "LinkIndex.h"
#include "MetSet.h"
#include "ReachWalk.h"
#include "SharedSlots.h"
#include "objects/CustAttribContainer.h"

#include <optional>

namespace {

AnimHandle HandleOf(Animatable* anim) { return Animatable::GetHandleByAnim(anim); }

// The maker behind a handle, or null once it is gone or being deleted.
ReferenceMaker* LiveMaker(AnimHandle handle) {
  auto* maker = static_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(handle));
  return maker && !maker->TestAFlag(A_IS_DELETED) ? maker : nullptr;
}

using DependentLinks = LinkIndex<ReferenceMaker>;
using TargetLinks = LinkIndex<ReferenceTarget>;

// Puts the dependents' handles in held, in order (the list's holes skipped).
void HoldHandles(const LinkList<ReferenceMaker>& makers, HeldHandles& held) {
  for (ReferenceMaker* maker : makers)
    if (maker) held.Push(HandleOf(maker));
}

} // namespace

// One NotifyDependents call, breadth first: a sender tells all its
// dependents, then each of them that passes the message on tells its own, in
// the order they were told. So a maker that hears a target directly and also
// through something relaying it hears the direct message first, whatever
// order the references were made in. Each sender tells its dependents once
// per call: a maker reached through several senders hears each of them, and
// a cycle ends. The queue and the set grow with the messages delivered, not
// with the scene. Almost every change is broadcast, so the buffers are kept
// for the next call: a warm broadcast allocates nothing. A handler may
// broadcast in turn, so each call running takes its own set of buffers.
class RefBroadcast {
public:
  RefBroadcast(const Interval& changeInt, RefMessage message, SClass_ID sclass, BOOL propagate)
      : changeInt_(changeInt), message_(message), sclass_(sclass), propagate_(propagate), state_(Take()) {}
  ~RefBroadcast() { Give(state_); }
  RefBroadcast(const RefBroadcast&) = delete;
  RefBroadcast& operator=(const RefBroadcast&) = delete;

  void Run(ReferenceTarget* from, RefTargetHandle hTarget, PartID partID) {
    origin_ = HandleOf(from);
    Relayed(origin_);
    Queue(origin_, hTarget, partID, from->dependents_);
    RunQueued();
  }

  // The rest of a call whose sender, of handle origin, had one dependent:
  // relay heard the message already (with part as its handler left it) and
  // passes it on to its own dependents.
  void RunFrom(AnimHandle origin, ReferenceTarget* relay, PartID part) {
    origin_ = origin;
    Relayed(origin_);
    const AnimHandle handle = HandleOf(relay);
    Relayed(handle);
    Queue(handle, relay, part, relay->dependents_);
    RunQueued();
  }

private:
  void RunQueued() {
    while (state_->next < state_->relays.size() && RefMsgsEnabled()) Tell(state_->relays[state_->next++]);
  }

  // A maker that passes the message on, with what its dependents are told
  // and who they were when it heard the message (handles[first, first +
  // count)): makers that join later never heard of the change.
  struct Relay {
    AnimHandle sender;
    RefTargetHandle hTarget;
    PartID part;
    std::size_t first;
    std::size_t count;
  };

  struct State {
    std::vector<Relay> relays;
    std::size_t next = 0;
    std::vector<AnimHandle> handles;
    // The makers that relayed the message.
    MetSet<AnimHandle, 16> relayed;
  };

  // The idle buffers. Never destroyed: a target that other statics own may
  // broadcast late.
  static std::vector<State*>& Idle() {
    static auto* idle = new std::vector<State*>();
    return *idle;
  }
  static State* Take() {
    std::vector<State*>& idle = Idle();
    if (idle.empty()) return new State();
    State* state = idle.back();
    idle.pop_back();
    return state;
  }
  static void Give(State* state) {
    state->relays.clear();
    state->next = 0;
    state->handles.clear();
    state->relayed.Clear();
    Idle().push_back(state);
  }

  // Whether sender relayed the message already; it has from now on.
  bool Relayed(AnimHandle sender) { return state_->relayed.Met(sender); }

  void Queue(AnimHandle sender, RefTargetHandle hTarget, PartID part, const LinkList<ReferenceMaker>& dependents) {
    State& s = *state_;
    const std::size_t first = s.handles.size();
    for (ReferenceMaker* maker : dependents)
      if (maker) s.handles.push_back(HandleOf(maker));
    s.relays.push_back({sender, hTarget, part, first, s.handles.size() - first});
  }

  // relay is a copy: queueing further relays may move the queue.
  void Tell(Relay relay) {
    for (std::size_t i = relay.first; i < relay.first + relay.count; ++i) {
      const AnimHandle handle = state_->handles[i];
      // A handler may turn messages off, or delete the sender.
      if (!RefMsgsEnabled()) return;
      auto* from = static_cast<ReferenceTarget*>(LiveMaker(relay.sender));
      if (!from) return;
      // The sender never hears its own message back through a cycle.
      if (handle == origin_) continue;
      ReferenceMaker* maker = LiveMaker(handle);
      if (!maker || !from->IsDependent(maker)) continue;
      PartID part = relay.part;
      RefResult result = REF_SUCCEED;
      if (sclass_ == 0 || sclass_ == NOTIFY_ALL || maker->SuperClassID() == sclass_)
        result = maker->NotifyRefChanged(changeInt_, relay.hTarget, part, message_, propagate_);
      if (result == REF_STOP || !propagate_) continue;
      maker = LiveMaker(handle);
      if (!maker || !maker->IsRefTarget()) continue;
      // Asked of the object itself: a cast across the libraries compares
      // the type names at each message relayed.
      ReferenceTarget* target = maker->AsReferenceTarget();
      if (!target || Relayed(handle)) continue;
      // With nothing to pass on to, nothing is queued; whoever joins it
      // later never heard of the change, even from another sender.
      if (!target->dependents_.empty()) Queue(handle, target, part, target->dependents_);
    }
  }

  Interval changeInt_;
  RefMessage message_;
  SClass_ID sclass_;
  BOOL propagate_;
  AnimHandle origin_ = 0;
  State* state_;
};

ReferenceTarget::~ReferenceTarget() {
  SetAFlag(A_IS_DELETED);
  // Most targets go once their last dependent let go, and many reference
  // nothing: with no link on either side there is no one to leave or tell.
  // The release is a call of its own, so that this common way out saves and
  // restores no registers.
  if (targets_.empty() && dependents_.empty()) return;
  [](ReferenceTarget* target) __attribute__((noinline)) {
    if (target->targets_.empty()) {
      // Most of the others only have dependents: there is nothing to leave
      // first, nor anyone to tell afterwards.
      target->ReleaseDependents();
      DependentLinks::Forget(target->dependents_);
      return;
    }
    // First stop depending on anything, so that no message reaches this half
    // destroyed object while its dependents are told.
    if (target->targets_.size() == 1 && target->targets_[0]) {
      // Many depend on one object (their parameter block): its handle is
      // kept here rather than in a run of held handles, and it is told and
      // offered for deletion as FinishRelease would.
      const AnimHandle handle = HandleOf(target->targets_[0]);
      Unlink(target, target->targets_[0]);
      target->ReleaseDependents();
      if (auto* left = static_cast<ReferenceTarget*>(LiveMaker(handle))) left->TellSelf(REFMSG_REF_DELETED);
      if (auto* left = static_cast<ReferenceTarget*>(LiveMaker(handle))) left->MaybeAutoDelete();
      DependentLinks::Forget(target->dependents_);
      return;
    }
    HeldHandles left;
    target->LeaveAllTargets(left);
    target->ReleaseDependents();
    FinishRelease(left);
    DependentLinks::Forget(target->dependents_);
  }(this);
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                                            SClass_ID sclass, BOOL propagate, RefTargetHandle hTarget) {
  // Nothing to tell: nothing is set up, not even the frame of the telling,
  // which saves every register it has.
  if (!RefMsgsEnabled() || dependents_.empty()) return REF_SUCCEED;
  return TellDependents(changeInt, partID, message, sclass, propagate, hTarget);
}

[[gnu::noinline]] RefResult ReferenceTarget::TellDependents(const Interval& changeInt, PartID partID,
                                                            RefMessage message, SClass_ID sclass, BOOL propagate,
                                                            RefTargetHandle hTarget) {
  if (dependents_.size() > 1) {
    RefBroadcast broadcast(changeInt, message, sclass, propagate);
    broadcast.Run(this, hTarget ? hTarget : this, partID);
    return REF_SUCCEED;
  }
  // Most targets have one dependent, and most dependents pass nothing on (a
  // node, a record, a message without propagation): it is told here, and the
  // queue and the set of a broadcast are taken only for what it passes on.
  ReferenceMaker* maker = dependents_[0];
  if (maker == this || maker->TestAFlag(A_IS_DELETED)) return REF_SUCCEED;
  // Read before the handler, which may delete this target.
  const AnimHandle self = propagate ? HandleOf(this) : 0;
  const AnimHandle handle = HandleOf(maker);
  RefResult result = REF_SUCCEED;
  if (sclass == 0 || sclass == NOTIFY_ALL || maker->SuperClassID() == sclass)
    result = maker->NotifyRefChanged(changeInt, hTarget ? hTarget : this, partID, message, propagate);
  if (result == REF_STOP || !propagate || !RefMsgsEnabled()) return REF_SUCCEED;
  maker = LiveMaker(handle);
  ReferenceTarget* relay = maker && maker->IsRefTarget() ? maker->AsReferenceTarget() : nullptr;
  if (!relay || relay->dependents_.empty()) return REF_SUCCEED;
  RefBroadcast broadcast(changeInt, message, sclass, propagate);
  broadcast.RunFrom(self, relay, partID);
  return REF_SUCCEED;
}

int ReferenceTarget::DoEnumDependents(DependentEnumProc* proc) {
  if (!proc) return 0;
  DependentWalk walk;
  return DoEnumDependentsImpl(proc);
}

int ReferenceTarget::DoEnumDependentsImpl(DependentEnumProc* proc) {
  std::optional<DependentWalk> ownWalk;
  if (!DependentWalk::Active()) ownWalk.emplace();
  const AnimHandle self = HandleOf(this);
  if (!DependentWalk::FirstVisit(self)) return 0;
  const int answer = proc->proc(this);
  if (answer == DEP_ENUM_HALT) return 1;
  if (answer == DEP_ENUM_SKIP) return 0;
  // Most targets have one dependent (a node its record), read in place just
  // after proc ran: nothing runs before it is shown, so no handle is kept.
  if (dependents_.size() == 1) {
    ReferenceMaker* maker = dependents_[0];
    if (!LiveMaker(self) || maker->TestAFlag(A_IS_DELETED)) return 0;
    return maker->DoEnumDependentsImpl(proc) ? 1 : 0;
  }
  HeldHandles dependents;
  HoldHandles(dependents_, dependents);
  for (std::size_t i = 0; i < dependents.size(); ++i) {
    if (!LiveMaker(self)) return 0;
    ReferenceMaker* maker = LiveMaker(dependents[i]);
    if (!maker || !IsDependent(maker)) continue;
    if (maker->DoEnumDependentsImpl(proc)) return 1;
  }
  return 0;
}

void ReferenceTarget::TransferReferences(RefTargetHandle from, BOOL delOld) {
  if (!from || from == this) return;
  const AnimHandle self = HandleOf(this);
  const AnimHandle fromHandle = HandleOf(from);
  HeldHandles dependents;
  HoldHandles(from->dependents_, dependents);
  // The dependents join this target one by one: its list and index grow
  // once for all of them. Growing may move the list, so the walks reading
  // it in place copy what they have left first.
  DependentIterator::Changing(this);
  DependentLinks::Reserve(dependents_, dependents.size());
  for (std::size_t d = 0; d < dependents.size(); ++d) {
    const AnimHandle handle = dependents[d];
    if (!LiveMaker(self) || !LiveMaker(fromHandle)) return;
    ReferenceMaker* maker = LiveMaker(handle);
    // This target itself keeps its own references to from: it would
    // otherwise reference itself.
    if (!maker || maker == this || !from->IsDependent(maker)) continue;
    // Most dependents hold from in one slot: counted here, before any
    // handler runs, it spares the first move a search of the maker's slots
    // for another one. Later moves come after handlers, which may have
    // stored from anew, so they search.
    int slots = maker->NumRefs();
    int first = -1;
    int held = 0;
    for (int i = 0; i < slots; ++i) {
      if (maker->GetReference(i) != from) continue;
      if (first < 0) first = i;
      ++held;
    }
    if (held == 0) continue;
    bool counted = held == 1;
    for (int i = first; i < slots; ++i) {
      if (maker->GetReference(i) != from || !maker->CanTransferReference(i)) continue;
      maker->MoveSlot(i, from, this, counted);
      counted = false;
      // Only the change runs handlers, which may delete any of the three.
      if (!LiveMaker(handle) || !LiveMaker(self) || !LiveMaker(fromHandle)) break;
      slots = maker->NumRefs();
    }
  }
  if (delOld) {
    if (auto* old = static_cast<ReferenceTarget*>(LiveMaker(fromHandle))) old->MaybeAutoDelete();
  }
}

bool ReferenceTarget::MaybeAutoDelete() {
  if (TestAFlag(A_IS_DELETED) || TestAFlag(A_LOCK_TARGET) || !CanAutoDelete()) return false;
  // Most targets are asked once their last dependent let go: nothing is
  // left to ask or tell.
  if (dependents_.empty()) {
    DeleteThis();
    return true;
  }
  if (HasRealDependents()) return false;
  // Decided: the flag keeps handlers of the weak dependents from deleting
  // this target again or referencing it anew.
  SetAFlag(A_IS_DELETED);
  ReleaseDependents();
  ClearAFlag(A_IS_DELETED);
  DeleteThis();
  return true;
}

ReferenceTarget* ReferenceTarget::Clone(RemapDir& /*remap*/) { return nullptr; }

// The custom attributes travel with the copy (defined with the container).
void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  CloneCustAttribs(from, to, remap);
}

std::vector<ReferenceMaker*> ReferenceTarget::Dependents() const { return DependentLinks::Entries(dependents_); }

bool ReferenceTarget::HasRealDependents() {
  // Read in place, with no copy of the list: each release of a reference
  // asks this of a target that may have thousands of dependents, and the
  // first real one answers, so the walk starts past the holes the oldest
  // dependents left. The list is read afresh at each step, so a dependent
  // that changed it from IsRealDependency reads no freed memory.
  for (std::size_t i = DependentLinks::First(dependents_); i < dependents_.size(); ++i) {
    ReferenceMaker* maker = dependents_[i];
    if (maker && !maker->TestAFlag(A_IS_DELETED) && maker->IsRealDependency(this)) return true;
  }
  return false;
}

bool ReferenceTarget::LeadsTo(const ReferenceMaker* maker) const {
  if (!maker) return false;
  // Most targets reference nothing, and nothing leads to a maker that
  // nothing references.
  if (static_cast<const ReferenceMaker*>(this) != maker && (targets_.empty() || !maker->IsReferenced())) return false;
  return Reaches(maker);
}

bool ReferenceTarget::Reaches(const ReferenceMaker* maker) const {
  if (static_cast<const ReferenceMaker*>(this) == maker) return true;
  // Most checks end at the maker's own dependents: when none of them is
  // this target or referenced by anything, nothing leads to the maker. Where
  // the walk would look at all of them before this target's side could run
  // out (they are no more than this target's links), they are looked at
  // first, and the walk is set up only when one of them is referenced.
  const LinkList<ReferenceMaker>& above = static_cast<const ReferenceTarget*>(maker)->dependents_;
  if (above.size() <= targets_.size()) {
    ReferenceMaker* const* at = above.begin();
    for (ReferenceMaker* const* end = above.end(); at != end; ++at)
      if (*at && (*at == this || (*at)->IsReferenced())) break;
    if (at == above.end()) return false;
    if (*at == this) return true;
  }
  // The same one step down: when none of this target's links is the maker
  // or references anything, the walk down ends at its first step, so
  // nothing leads to the maker (a record that tracks a key controller).
  ReferenceTarget* const* below = targets_.begin();
  for (ReferenceTarget* const* end = targets_.end(); below != end; ++below)
    if (*below && (*below == maker || !(*below)->targets_.empty())) break;
  if (below == targets_.end()) return false;
  if (*below == maker) return true;
  // Down from this target and up from the maker, a link of each in turn:
  // either side alone would find the other end, so the walk answers no as
  // soon as one side has met all it can, and yes when a side meets what the
  // other met. Only a target is referenced, and only what references
  // something leads anywhere, so each side queues only what it can go on
  // from.
  // The walk starts from the links of both ends (a maker asked about is
  // referenced, so a target).
  ReachWalk walk(this, maker);
  ReferenceTarget* const* down = targets_.begin();
  ReferenceTarget* const* downEnd = targets_.end();
  ReferenceMaker* const* up = static_cast<const ReferenceTarget*>(maker)->dependents_.begin();
  ReferenceMaker* const* upEnd = static_cast<const ReferenceTarget*>(maker)->dependents_.end();
  for (;;) {
    if (down != downEnd) {
      const ReferenceTarget* target = *down++;
      if (target) {
        if (walk.MetUp(target)) return true;
        if (!target->targets_.empty()) walk.Push(target);
      }
    } else if (const ReferenceMaker* at = walk.Next()) {
      down = at->targets_.begin();
      downEnd = at->targets_.end();
    } else {
      return false;
    }
    if (up != upEnd) {
      const ReferenceMaker* dependent = *up++;
      if (dependent) {
        if (walk.MetDown(dependent)) return true;
        if (dependent->IsReferenced()) walk.PushUp(dependent);
      }
    } else if (const ReferenceMaker* at = walk.NextUp()) {
      const auto& dependents = static_cast<const ReferenceTarget*>(at)->dependents_;
      up = dependents.begin();
      upEnd = dependents.end();
    } else {
      return false;
    }
  }
}

bool ReferenceTarget::IsDependent(const ReferenceMaker* maker) const { return DependentLinks::Contains(dependents_, maker); }

int ReferenceTarget::DependentIndex(ReferenceMaker* maker) const { return DependentLinks::Position(dependents_, maker); }

void ReferenceTarget::MoveDependent(ReferenceMaker* maker, int index) {
  DependentIterator::Changing(this);
  if (!DependentLinks::Remove(dependents_, maker)) return;
  // Moved rather than dropped: a walk's copy keeps its order anyway.
  DependentLinks::Insert(dependents_, maker, index);
}

void ReferenceTarget::ReleaseDependents() {
  // A target that MaybeAutoDelete released comes here again from its
  // destructor, and most objects of a deleted node have no dependents: no
  // walk reads an empty list in place, so there is nothing to tell or copy.
  if (dependents_.empty()) return;
  // Both callers (the destructor and MaybeAutoDelete) flag this target
  // deleted before anyone is told, and DeleteThis leaves a flagged object
  // alone, so no handler frees it: it is read on after each one without a
  // lookup by its handle.
  const auto tell = [this](ReferenceMaker* maker) {
    PartID part = PART_ALL;
    maker->NotifyRefChanged(FOREVER, this, part, REFMSG_TARGET_DELETED, FALSE);
  };
  if (RefMsgsEnabled() && dependents_.size() == 1) {
    // Most deleted objects have one dependent: with nothing left to tell
    // after it, no walk needs to follow the list's changes.
    ReferenceMaker* maker = dependents_[0];
    if (maker && !maker->TestAFlag(A_IS_DELETED)) tell(maker);
  } else if (RefMsgsEnabled() && dependents_.size() == 2) {
    // Many have two (their owner and a record). Once the first was told, the
    // second is told if it still depends on this target, as a walk would
    // find it whatever the first one's handler changed (one being deleted is
    // told nothing, as by the walk); its handle is taken first, so a handler
    // that deleted it leaves nothing to read.
    ReferenceMaker* first = dependents_[0];
    ReferenceMaker* second = dependents_[1];
    const AnimHandle handle = HandleOf(second);
    if (first && !first->TestAFlag(A_IS_DELETED)) tell(first);
    // Mostly the first handler left the list as it was: a maker still in
    // the list is alive, and the handle tells the second from a new maker
    // that took its address, so neither the handle table nor the list is
    // searched.
    ReferenceMaker* maker = nullptr;
    if (dependents_.size() == 2 && dependents_[1] == second) {
      if (HandleOf(second) == handle) maker = second;
    } else if ((maker = LiveMaker(handle)) && !IsDependent(maker)) {
      maker = nullptr;
    }
    if (maker && !maker->TestAFlag(A_IS_DELETED)) tell(maker);
  } else if (RefMsgsEnabled()) {
    // Most dependents only take note, so the list is read in place; a
    // handler that changes it makes the walk copy what is left.
    DependentIterator told(this);
    while (ReferenceMaker* maker = told.Next()) tell(maker);
  }
  // Whatever the dependents did not drop themselves is emptied here: no slot
  // may keep pointing at a deleted target. Emptying a slot is a raw store
  // that sends nothing; the list is taken from its end all the same, so
  // that a maker whose store drops another of its links ends no walk early.
  DependentIterator::Changing(this);
  while (!dependents_.empty()) {
    ReferenceMaker* maker = dependents_.back();
    if (!maker) {
      dependents_.pop_back();
      continue;
    }
    if (!maker->TestAFlag(A_IS_DELETED)) {
      // The slot count is asked again only after a store, the one call here
      // that may change the maker's layout: a record's count is no field read.
      for (int i = 0, slots = maker->NumRefs(); i < slots; ++i) {
        if (maker->GetReference(i) != this) continue;
        maker->SetReference(i, nullptr);
        slots = maker->NumRefs();
      }
    }
    // The maker is mostly still the last dependent, so it is dropped from
    // the end without a search. A store may have started a walk here.
    DependentIterator::Changing(this);
    DependentLinks::RemoveMostlyLast(dependents_, maker);
    TargetLinks::Remove(maker->targets_, this);
    SharedSlots::Forget(maker, this);
  }
}
