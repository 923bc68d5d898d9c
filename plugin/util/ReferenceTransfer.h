// Moving the references that other scene objects hold on one object over to
// another, under the transfer rules. The unload, the scene save and the node
// records use it whenever a merged object is about to go while local objects
// still point at it: the dependents move to a placeholder and back later.
// The rules (CanTransferFrom) keep host internals from being rewired:
// Particle Flow, parameter-block owners, some controllers.
#pragma once

#include "core/ClassId.h"
#include "core/MaxException.h"
#include "core/Tab.h"
#include "refs/RefTypes.h"

class ReferenceMaker;
class ReferenceTarget;

// The class of the owner of the last parameter block that CanTransferFrom
// examined (process-wide, never reset). Before any: Class_ID (0xFFFFFFFF,
// 0xFFFFFFFF), SuperClassID 0. The transfer error prints it.
struct PblockOwnerClass {
  Class_ID classId;
  SClass_ID superClassId = 0;
};
PblockOwnerClass GetLatestPblockOwner();

// Points every transferable slot of every dependent of from that holds from at
// to (ReplaceReference, delete-old TRUE; undoable while the hold is on). With
// notify, to then tells its dependents REFMSG_SUBANIM_STRUCTURE_CHANGED and
// REFMSG_CHANGE over all time. Any failure is thrown as the transfer error
// (see TransferDependents); what was moved before it stays moved. A null from
// has nothing to move; a null to empties the moved slots.
void TransferNodeReferences(ReferenceTarget* from, ReferenceTarget* to, int notify);

// Whether slot refIndex of maker, a dependent of from, may be moved: records
// always; a few host classes never; parameter blocks by their owner and the
// parameter that holds the slot; anything else as the maker's own
// CanTransferReference says.
bool CanTransferFrom(ReferenceTarget* from, ReferenceMaker* maker, int refIndex);

// The dependents a transfer visited, kept by handle: a dependent deleted
// during the transfer is described as "NULL" rather than read after it was
// freed.
class TransferDependents {
public:
  void Add(ReferenceMaker* maker);
  int Count() const { return handles_.Count(); }

  // Throws MAXException "Error Transferring Node References\nDependents:",
  // one line per visited dependent (GetDependentsText), then
  // "\nLatest Pblock2 Owner: SuperClassID:%d ClassID: (%d,%d)", then the
  // inner message after a blank line when there is one.
  [[noreturn]] void ThrowTransferError(const MAXException* inner) const;

private:
  Tab<AnimHandle> handles_;
};
