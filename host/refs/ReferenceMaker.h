// ReferenceMaker: an object that holds numbered references to targets. The
// slot layout of a maker may change at run time (a table parameter grows, a
// modifier is added), so callers never cache an index-to-target mapping.
#pragma once

#include "Animatable.h"
#include "LinkList.h"
#include "core/Interval.h"

#include <vector>

class ReferenceTarget;
class RemapDir;
class DependentEnumProc;
class ISave;
class ILoad;
using RefTargetHandle = ReferenceTarget*;

using IOResult = int;
constexpr IOResult IO_OK = 0;
constexpr IOResult IO_END = 1;
constexpr IOResult IO_ERROR = 2;

class AssetEnumCallback;
class HeldHandles;

class ReferenceMaker : public Animatable {
public:
  ReferenceMaker() = default;
  // Drops every reference; targets left without a real dependent are deleted.
  ~ReferenceMaker() override;

  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }

  virtual int NumRefs() { return 0; }
  virtual RefTargetHandle GetReference(int /*i*/) { return nullptr; }

  // Points slot i at target: stores it with SetReference, adds this maker as a
  // dependent of the new target and, when no other slot of this maker still
  // holds the old target, removes it from the old target's dependents. Each
  // target is told through its own NotifyRefChanged (hTarget = the target
  // itself, PART_ALL, no propagation): REFMSG_REF_ADDED when this maker
  // becomes its dependent, REFMSG_REF_DELETED when it stops being one (no slot
  // holds it any more). With delOld the
  // old target is then deleted if nothing real references it any more
  // (ReferenceTarget::MaybeAutoDelete).
  // With the host's hold active the change is recorded: undo puts the old
  // target back and redo the new one. The record keeps both targets alive
  // until the undo buffer drops it.
  // Answers REF_FAIL for a slot outside 0..NumRefs()-1, a target that is
  // being deleted, or one that would close a reference cycle (this maker
  // itself, or a target that references it, directly or through others:
  // ReferenceTarget::LeadsTo); nothing changes then.
  RefResult ReplaceReference(int which, RefTargetHandle newTarget, BOOL delOld = TRUE);
  // ReplaceReference(which, nullptr).
  RefResult DeleteReference(int which);
  // Drops every reference; a maker being deleted empties every slot before a target is told.
  RefResult DeleteAllRefsFromMe();
  // Drops this maker's references to one target only.
  RefResult DeleteAllRefsToTarget(RefTargetHandle target);

  // Receives messages from targets. The answer REF_STOP stops propagation to
  // this maker's own dependents.
  virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                     RefMessage message, BOOL propagate) = 0;

  // Whether this maker's reference to target keeps the target alive and
  // makes it saved with the scene. Weak references (FALSE) do neither.
  virtual BOOL IsRealDependency(ReferenceTarget* /*target*/) { return TRUE; }
  // For a weak reference: whether the scene writer saves the target anyway.
  virtual BOOL ShouldPersistWeakRef(RefTargetHandle /*target*/) { return FALSE; }
  // The scene reader makes no reference of a file that would close a
  // reference cycle (such a file was written before the writer refused
  // them); it offers the target to the maker here instead. A maker that
  // keeps the link some other way (by handle, without a reference) answers
  // TRUE and the file is read with slot which left empty. FALSE, the
  // default, refuses the file.
  virtual BOOL KeepLinkWithoutReference(int /*which*/, RefTargetHandle /*target*/) { return FALSE; }
  // Whether reference i may be moved by TransferReferences.
  virtual BOOL CanTransferReference(int /*i*/) { return TRUE; }

  // The hook of ReferenceTarget::DoEnumDependents. The default shows this maker
  // to proc once per walk (and, for a target, walks on to its dependents). A
  // class that answers 0 without calling proc hides itself and everything
  // that depends on it. Answers nonzero when proc halted the walk.
  virtual int DoEnumDependentsImpl(DependentEnumProc* proc);

  BOOL IsRefMaker() override { return TRUE; }
  virtual BOOL IsRefTarget() { return FALSE; }

  // Scene-file persistence of the object's own values; references are saved
  // by the scene writer, never in chunks.
  virtual IOResult Save(ISave* /*isave*/) { return IO_OK; }
  virtual IOResult Load(ILoad* /*iload*/) { return IO_OK; }

  // The asset enumeration (assets/AssetEnumCallback.h; defined in
  // assets/SceneAssets.cpp): an object reports the files it depends on to
  // callback. The default does nothing itself and passes the enumeration on
  // to its custom attributes and references; with FILE_ENUM_CHECK_AWORK1 in
  // flags an object whose A_WORK1 is set is skipped, else the flag is set.
  // An override that reports files calls this after, as its own end.
  virtual void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags);

  // Called by the reference system: the raw slot store. It must not send
  // messages. It does not make this maker a dependent of rtarg: everyone else
  // (the scene loader too) goes through ReplaceReference.
  virtual void SetReference(int /*i*/, RefTargetHandle /*rtarg*/) {}

protected:
  // For a maker that has emptied all its slots itself, in one step of its
  // own (a library emptied whole, while the hold is off): stops depending on
  // every target in one pass, then, the last linked first, tells each
  // REFMSG_REF_DELETED and deletes it when nothing real references it any
  // more (a target deleted meanwhile is skipped). No slot is read, stored or
  // searched, and nothing is recorded for undo.
  void ReleaseAllTargets();
  // DeleteAllRefsFromMe for a maker about to go whose release nothing
  // records (a node deleted with the hold off): every slot is emptied in one
  // walk first, then each target, at the last slot that held it, is let go
  // of, told REFMSG_REF_DELETED and deleted when nothing real references it
  // any more, as dropping the slots one by one would; no slot is searched
  // per target. A target deleted before its turn is skipped.
  void ReleaseSlots();

private:
  friend class ReferenceTarget;
  friend class ReplaceRefRestore;
  friend class INode;

  // Keeps this maker's targets in room of the object's own (see
  // LinkList::Lend), for a kind that always depends on more targets than the
  // list holds inline. Called from the constructor, before any link.
  void LendTargetRoom(ReferenceTarget** room, std::uint32_t capacity) { targets_.Lend(room, capacity); }

  // ReplaceReference for a slot inside 0..NumRefs()-1 that holds old;
  // lastSlotOfOld: the caller knows that no other slot holds old, so no slot
  // is searched for it.
  RefResult ReplaceSlot(int which, ReferenceTarget* old, RefTargetHandle newTarget, BOOL delOld,
                        bool lastSlotOfOld);
  // ReplaceSlot without delOld, out of line: TransferReferences moving a
  // slot that holds old to newTarget.
  RefResult MoveSlot(int which, ReferenceTarget* old, RefTargetHandle newTarget, bool lastSlotOfOld);
  // ReplaceReference without the undo record; tell sends the REF_ADDED and
  // REF_DELETED notices.
  RefResult SwapReference(int which, RefTargetHandle newTarget, BOOL delOld, bool tell);
  // SwapReference of a slot that holds old (the caller read it).
  RefResult SwapSlot(int which, ReferenceTarget* old, RefTargetHandle newTarget, BOOL delOld, bool tell,
                     bool lastSlotOfOld);
  // Whether some slot of this maker holds target.
  bool HoldsInSomeSlot(ReferenceTarget* target);
  // Whether anything references this maker (only a target can be
  // referenced): a maker nothing references closes no cycle but by
  // referencing itself.
  virtual bool IsReferenced() const { return false; }
  // Leaves every target this maker depends on, in one pass and without
  // telling them, and puts their handles in left, for the destructors to
  // finish the release once this maker can no longer receive messages.
  void LeaveAllTargets(HeldHandles& left);
  // Tells the targets left by LeaveAllTargets and deletes the orphans.
  static void FinishRelease(const HeldHandles& left);
  // LeaveAllTargets, then FinishRelease.
  void LetGoOfAllTargets();

  // The targets this maker is a dependent of (one entry per target, however
  // many slots hold it). The mirror of ReferenceTarget::dependents_.
  LinkList<ReferenceTarget> targets_;
};
