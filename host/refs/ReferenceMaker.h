// ReferenceMaker: an object that holds numbered references to targets. The
// slot layout of a maker may change at run time (a table parameter grows, a
// modifier is added), so callers never cache an index-to-target mapping.
#pragma once

#include "Animatable.h"
#include "core/Interval.h"

class ReferenceTarget;
class RemapDir;
class ISave;
class ILoad;
using RefTargetHandle = ReferenceTarget*;

using IOResult = int;
constexpr IOResult IO_OK = 0;
constexpr IOResult IO_END = 1;
constexpr IOResult IO_ERROR = 2;

class ReferenceMaker : public Animatable {
public:
  ReferenceMaker() = default;
  // Drops every reference; targets left without a real dependent are deleted.
  ~ReferenceMaker() override;

  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }

  virtual int NumRefs() { return 0; }
  virtual RefTargetHandle GetReference(int /*i*/) { return nullptr; }

  // Points slot i at target: drops the old reference, adds this maker as a
  // dependent of the new target and tells the old target (REFMSG_REF_DELETED)
  // and the new one (REFMSG_REF_ADDED). With the host's hold active the change
  // is recorded and undo puts the old target back.
  RefResult ReplaceReference(int which, RefTargetHandle newTarget, BOOL delOld = TRUE);
  // ReplaceReference(which, nullptr).
  RefResult DeleteReference(int which);
  // Drops every reference this maker holds.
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
  // Whether reference i may be moved by TransferReferences.
  virtual BOOL CanTransferReference(int /*i*/) { return TRUE; }

  virtual BOOL IsRefMaker() { return TRUE; }
  virtual BOOL IsRefTarget() { return FALSE; }

  // Scene-file persistence of the object's own values; references are saved
  // by the scene writer, never in chunks.
  virtual IOResult Save(ISave* /*isave*/) { return IO_OK; }
  virtual IOResult Load(ILoad* /*iload*/) { return IO_OK; }

  // Called by the reference system: the raw slot store. Only ReplaceReference
  // and the scene loader call it; it must not send messages.
  virtual void SetReference(int /*i*/, RefTargetHandle /*rtarg*/) {}
};
