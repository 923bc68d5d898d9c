// ReferenceTarget: an object that others reference. It keeps its dependents in
// the order they referenced it, tells them of changes, hands its dependents
// over to another target, and deletes itself when its last real dependent
// drops it (weak dependents are told REFMSG_TARGET_DELETED first).
#pragma once

#include "ReferenceMaker.h"

#include <vector>

class DependentEnumProc;

constexpr int DEP_ENUM_CONTINUE = 0;
constexpr int DEP_ENUM_HALT = 1;
constexpr int DEP_ENUM_SKIP = 2;

class ReferenceTarget : public ReferenceMaker {
public:
  ReferenceTarget() = default;
  // Tells the remaining dependents REFMSG_TARGET_DELETED and empties their
  // slots holding this target, then drops this target's own references.
  // Hazard: for a target deleted directly (not through MaybeAutoDelete) the
  // notice comes from this destructor, when the derived parts are gone:
  // handlers may compare hTarget with their references but must not call it.
  ~ReferenceTarget() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  BOOL IsRefTarget() override { return TRUE; }
  ReferenceTarget* AsReferenceTarget() final { return this; }

  // Sends message to every dependent, nearest first: this target tells all
  // its dependents (in dependent order), then each of them that passes the
  // message on tells all of its own, in the order they were told, and so on.
  // A dependent that answers REF_STOP does not pass the message on; the
  // others pass it to their own dependents when propagate is set and they are
  // targets (IsRefTarget). The superclass filter chooses who is told, not the
  // path: a dependent of another superclass is not told but still passes the
  // message on. Each sender tells its dependents at most once per call, so a
  // maker reached through several senders hears it once from each (the
  // nearest first) and cycles end; this target never hears its own message.
  // The dependents told directly get hTarget (this target when null); those
  // reached by propagation get the dependent that passed it on, the target
  // they reference. A sender passes the message to those that depended on it
  // when it heard it: makers that stopped depending, or were deleted, are
  // skipped, and makers that joined since are not told. Nothing is sent while
  // messages are disabled.
  RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                             SClass_ID sclass = 0, BOOL propagate = TRUE,
                             RefTargetHandle hTarget = nullptr);

  // Calls proc for this target, then its dependents recursively (each maker
  // at most once). Answers nonzero when proc halted the walk.
  int DoEnumDependents(DependentEnumProc* proc);
  // Shows this target to proc, then walks its dependents through their own
  // DoEnumDependentsImpl unless proc answered DEP_ENUM_SKIP.
  int DoEnumDependentsImpl(DependentEnumProc* proc) override;

  // Every slot of a dependent of from that holds from and may be transferred
  // (CanTransferReference) now references this target instead, through
  // ReplaceReference (so undoable while holding). This target's own
  // references to from stay. from is deleted afterwards when delOld is set and
  // nothing real references it any more.
  void TransferReferences(RefTargetHandle from, BOOL delOld = FALSE);

  // Deletes this target when no real dependent is left, it is not locked with
  // A_LOCK_TARGET and CanAutoDelete answers TRUE. The weak dependents are told
  // REFMSG_TARGET_DELETED first and their slots holding this target are then
  // emptied. Answers whether it was deleted.
  bool MaybeAutoDelete();
  // Whether the reference system may delete this target when its last real
  // dependent goes. Objects that something else owns (nodes and scene roots,
  // which the scene keeps) answer FALSE.
  virtual BOOL CanAutoDelete() { return TRUE; }

  // Copies this target. The remap makes shared sub-objects stay shared: clone
  // referenced targets with remap.CloneRef. A copy that can be reached again
  // through its own references must be entered (remap.AddEntry) before they
  // are cloned. The default answers null: the class cannot be copied.
  virtual ReferenceTarget* Clone(RemapDir& remap);
  // Copies the base-class state of from into to after a Clone: the custom
  // attributes that allow it (copied through remap). Animatable properties
  // belong to the original and stay.
  virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

  // The current dependents, in the order they referenced this target. A copy:
  // walking it stays safe while references change.
  std::vector<ReferenceMaker*> Dependents() const;
  bool HasDependents() const { return !dependents_.empty(); }
  // Whether maker is one of the current dependents, compared by address:
  // asks without copying the list, in constant time for a long one.
  bool IsDependent(const ReferenceMaker* maker) const;
  // Whether any dependent holds this target by a real dependency.
  bool HasRealDependents();

  // Whether maker is this target or one of the targets it references,
  // directly or through others: a reference from maker to this target would
  // close a reference cycle. Walks what this target references and what
  // references maker, each object once, until the two meet or either side
  // has nothing left.
  bool LeadsTo(const ReferenceMaker* maker) const;

protected:
  // The dependent of a target that has exactly one, else null: asked in
  // place, where a walk would set up for a list of one.
  ReferenceMaker* SoleDependent() const { return dependents_.size() == 1 ? dependents_[0] : nullptr; }

private:
  friend class ReferenceMaker;
  friend class DependentIterator;
  friend class ReplaceRefRestore;
  friend class RefBroadcast;
  // Drops the link between a maker and a target, kept on both sides (a
  // maker's ReplaceReference makes it).
  static void Unlink(ReferenceMaker* maker, ReferenceTarget* target);
  // LeadsTo without its first questions: for this target itself, or a
  // maker that something references from a target that references
  // something. Every new reference asks those in line before it walks.
  bool Reaches(const ReferenceMaker* maker) const;
  // Position of maker among the dependents, or -1.
  int DependentIndex(ReferenceMaker* maker) const;
  // Moves a dependent to position index (clamped), so that undo can put a
  // maker back where it was.
  void MoveDependent(ReferenceMaker* maker, int index);
  // Tells every dependent REFMSG_TARGET_DELETED, then empties their slots
  // that hold this target and drops them as dependents.
  void ReleaseDependents();
  void TellSelf(RefMessage message);
  // NotifyDependents once there are dependents to tell, messages on.
  RefResult TellDependents(const Interval& changeInt, PartID partID, RefMessage message, SClass_ID sclass,
                           BOOL propagate, RefTargetHandle hTarget);
  bool IsReferenced() const override { return !dependents_.empty(); }

  LinkList<ReferenceMaker> dependents_;
};

// The callback of DoEnumDependents.
class DependentEnumProc {
public:
  virtual ~DependentEnumProc() = default;
  // Answers DEP_ENUM_CONTINUE, DEP_ENUM_SKIP (not this maker's dependents) or
  // DEP_ENUM_HALT.
  virtual int proc(ReferenceMaker* rmaker) = 0;
};

// Walks the dependents of a target as they were when the walk started:
// makers that stopped depending on the target since are skipped, makers that
// joined since are not met, so references may change during the walk. Most
// walks change nothing (they ask about each dependent), so the target's own
// list is read in place; the first change to it, from anywhere, copies what
// is left of the walk first. The copy holds handles: a maker deleted
// afterwards is found gone instead of being read after it was freed.
namespace refs_detail {
// A place in the ring of walks reading their target's list in place. The
// ring's own head is one too, so a walk joins and leaves it without asking
// whether it is first or last.
struct WalkLink {
  WalkLink* prev;
  WalkLink* next;
};
} // namespace refs_detail

class DependentIterator : private refs_detail::WalkLink {
public:
  // Inline, as Next: most walks are short, and the records start one for
  // every animatable they ask about.
  explicit DependentIterator(ReferenceTarget* target) { Start(target); }
  ~DependentIterator() { Stop(); }
  // A copy walks on from where the original was, on its own.
  DependentIterator(const DependentIterator& other);
  // Each walk in place is known to the reference system by its address.
  DependentIterator& operator=(const DependentIterator&) = delete;
  // The next maker that still depends on the target, or null at the end.
  // Inline: the records ask it of every dependent they look at.
  ReferenceMaker* Next() {
    // The list is as it was when the walk started, in the room it had then
    // (anything that changes or moves it copies the rest of the walk
    // first): every maker in it is alive (a deletion leaves its targets
    // first), but one being deleted may still be there while its own
    // dependents are told. A copied walk, or one over a target that had no
    // dependent, reads nothing here.
    while (at_ != end_) {
      ReferenceMaker* maker = *at_++;
      if (maker && !maker->TestAFlag(A_IS_DELETED)) return maker;
    }
    return reading_ ? nullptr : NextCopied();
  }
  // Starts over with the current dependents.
  void Reset();

private:
  friend class ReferenceTarget;
  friend class ReferenceMaker;

  // Most objects have a handful of dependents: their copy lives in the
  // iterator, and only a longer list is copied to the heap.
  static constexpr std::size_t kInline = 4;

  // Called before anything changes target's dependents: the walks reading
  // them in place copy what they have left.
  static void Changing(const ReferenceTarget* target) {
    if (walks_.next != &walks_) CopyWalksOf(target);
  }
  static void CopyWalksOf(const ReferenceTarget* target);

  ReferenceMaker* NextCopied();
  // A walk in place sets only what it reads; the copied walk's members are
  // set when it starts copied or copies the rest.
  void Start(ReferenceTarget* target) {
    if (!target || target->dependents_.empty()) {
      reading_ = nullptr;
      at_ = end_ = nullptr;
      target_ = Animatable::GetHandleByAnim(target);
      count_ = pos_ = 0;
      spill_ = nullptr;
      return;
    }
    reading_ = target;
    at_ = target->dependents_.begin();
    end_ = target->dependents_.end();
    Enlist();
  }
  // Leaves the ring of walks in place, or frees the copy.
  void Stop() {
    if (reading_) Delist();
    else delete[] spill_;
  }
  // Copies the dependents not walked yet and leaves the ring of walks in place.
  void CopyRest();
  void Enlist() {
    prev = &walks_;
    next = walks_.next;
    next->prev = this;
    walks_.next = this;
  }
  void Delist() {
    prev->next = next;
    next->prev = prev;
  }
  const AnimHandle* Copied() const { return spill_ ? spill_ : inline_; }

  // The target while its list is read in place; null once the rest is
  // copied, and for a target that had no dependents.
  ReferenceTarget* reading_;
  // The entries not walked yet while the list is read in place: a step reads
  // the next one without going through the target. Both null otherwise.
  ReferenceMaker* const* at_;
  ReferenceMaker* const* end_;
  // The copied walk, set only while reading_ is null: the target's handle
  // (one reading in place has its target alive and at hand, so most walks
  // never look the handle up), its dependents' handles and the next one to
  // read. They are in inline_ up to kInline, else in spill_, which the walk
  // owns (null for none).
  AnimHandle target_;
  std::size_t count_;
  std::size_t pos_;
  AnimHandle inline_[kInline];
  AnimHandle* spill_;
  // The head of the ring of walks reading in place, most recent first.
  static refs_detail::WalkLink walks_;
};

inline refs_detail::WalkLink DependentIterator::walks_{&walks_, &walks_};

// Turns every reference message off process-wide while the count is positive.
// Calls nest; EnableRefMsgs never takes the count below zero. Slots holding a
// deleted target are still emptied while messages are off.
void DisableRefMsgs();
void EnableRefMsgs();

namespace refmsgs_detail {
// The open DisableRefMsgs calls (RefMessages.cpp).
extern int disabled;
} // namespace refmsgs_detail

// Inline: every change of a reference and every message asks it.
inline bool RefMsgsEnabled() { return refmsgs_detail::disabled == 0; }

// Deep-copy map of one clone operation: each original is cloned once, so
// shared targets stay shared in the copy. Post-patch procedures run when the
// clone operation ends.
class RemapDir {
public:
  virtual ~RemapDir() = default;
  // The copy of from made in this operation, or null.
  virtual ReferenceTarget* FindMapping(ReferenceTarget* from) = 0;
  virtual void AddEntry(ReferenceTarget* from, ReferenceTarget* to) = 0;
  // The existing copy of from, or a new clone made through from->Clone(*this)
  // (entered in the map). Null for null.
  virtual ReferenceTarget* CloneRef(ReferenceTarget* from) = 0;
  virtual void AddPostPatchProc(std::function<void()> proc) = 0;
};

// A deep copy of target with everything it references, through one plain
// RemapDir (shared targets stay shared in the copy); null for null or a
// class that cannot be copied.
ReferenceTarget* CloneRefHierarchy(ReferenceTarget* target);

// The plain RemapDir; runs its post-patch procedures on destruction.
class DefaultRemapDir : public RemapDir {
public:
  ~DefaultRemapDir() override;
  ReferenceTarget* FindMapping(ReferenceTarget* from) override;
  void AddEntry(ReferenceTarget* from, ReferenceTarget* to) override;
  ReferenceTarget* CloneRef(ReferenceTarget* from) override;
  void AddPostPatchProc(std::function<void()> proc) override;

private:
  std::vector<std::pair<ReferenceTarget*, ReferenceTarget*>> map_;
  std::vector<std::function<void()>> postPatch_;
};
