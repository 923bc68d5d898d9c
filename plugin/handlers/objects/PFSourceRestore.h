// The undo records of the particle-system record (RefAnimPFSource): its
// three action tables, or its table of removed wires, as they were before a
// check changed them. The record's references are undone by the host's own
// reference undo. Both name the record by handle, so one that outlives it
// does nothing.
#pragma once

#include "handlers/objects/RefAnimPFSource.h"
#include "undo/RestoreObj.h"

class PFActionsRestore : public RestoreObj {
public:
  explicit PFActionsRestore(RefAnimPFSource* record);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;
  MSTR Description() override { return MSTR(L"Particle actions override"); }

private:
  AnimHandle record_;
  PFActionTables undo_;
  PFActionTables redo_;
};

class PFConnectionsRestore : public RestoreObj {
public:
  explicit PFConnectionsRestore(RefAnimPFSource* record);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;
  MSTR Description() override { return MSTR(L"Particle wiring override"); }

private:
  AnimHandle record_;
  DeletedConnections undo_;
  DeletedConnections redo_;
};
