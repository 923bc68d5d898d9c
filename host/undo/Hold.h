// The host's undo system: the hold that collects RestoreObj records while an
// operation runs, and the undo and redo stacks of accepted operations.
//
// Holds nest: Begin/Accept pairs inside an open hold fold their records into
// the enclosing one; only the outermost Accept makes one undo entry. Records
// are only kept while Holding() is true: a hold is open, not suspended, and no
// undo, redo or cancel is running (records must not record their own replay).
#pragma once

#include "RestoreObj.h"

#include <memory>
#include <vector>

class Hold {
public:
  Hold();
  ~Hold();

  void Begin();
  // Closes the innermost open hold, keeping its records (one undo entry named
  // name at the outermost level, whose records are then told EndHold). An
  // outermost hold without records makes no entry. Redo entries are dropped by
  // a new entry. Without an open hold it does nothing.
  void Accept(const MCHAR* name);
  // Closes the innermost open hold and restores its records in reverse order.
  void Cancel();
  // Hands a record to the open hold; without one (or while suspended) the
  // record is deleted at once.
  void Put(RestoreObj* rob);

  // A hold is open and not suspended, and no records are being replayed.
  // Inline: every reference set asks it.
  bool Holding() const { return holding_; }
  // Number of open (nested) holds.
  int NestingLevel() const;
  // Suspends recording; nests.
  void Suspend();
  void Resume();
  bool IsSuspended() const;

  // True while an undo or a cancel restores records; isUndo tells which.
  bool Restoring() const;
  bool Restoring(int& isUndo) const;
  bool Redoing() const;
  bool RestoreOrRedoing() const { return Restoring() || Redoing(); }

  // The user's undo and redo of the last accepted operation. Answer false when
  // there is nothing to undo or redo, or a hold is open.
  bool Undo();
  bool Redo();
  int UndoCount() const;
  int RedoCount() const;
  // Name of the entry the next Undo would take back, or empty.
  MSTR UndoName() const;

  // Drops every undo and redo entry (the host's "clear the undo buffer"),
  // deleting their records and so releasing what they kept alive. The records
  // of holds still open are dropped as well; the holds stay open and collect
  // what comes after, so an undo never reaches back across a clear.
  void ClearUndoBuffer();

private:
  struct Impl;
  class ReplayScope;

  // Learns Holding() anew after the open holds, the suspension or a replay
  // changed.
  void Recount();

  std::unique_ptr<Impl> impl_;
  bool holding_ = false;
};

// The one hold of the process.
extern Hold theHold;

// Suspends theHold for as long as it lives and resumes it on every way out,
// for work that must leave no undo record (bookkeeping references that are
// no user's edit).
class HoldSuspend {
public:
  HoldSuspend() { theHold.Suspend(); }
  ~HoldSuspend() { theHold.Resume(); }
  HoldSuspend(const HoldSuspend&) = delete;
  HoldSuspend& operator=(const HoldSuspend&) = delete;
};
