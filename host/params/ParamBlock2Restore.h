// Undo records of parameter block 2. They name the block by handle, so a
// record whose block is gone does nothing.
#pragma once

#include "ParamBlock2.h"
#include "undo/RestoreObj.h"

// A plain value of one entry: puts the old one back on undo, the new one on
// redo, and tells the dependents either way.
class PB2ValueRestore : public RestoreObj {
public:
  PB2ValueRestore(ParamBlock2* block, int index, int tabIndex, const PBEntry& before, const PBEntry& after);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"Parameter value"); }

private:
  AnimHandle block_;
  int index_;
  int tabIndex_;
  PBEntry before_;
  PBEntry after_;
};

// A change of a table's entries: at `at`, `removed` went and `inserted`
// came. Undo takes the inserted ones out and puts the removed ones back.
// The entries' references are not part of it: they are emptied before a
// removal (with records of their own) and set after an insertion.
class PB2SpliceRestore : public RestoreObj {
public:
  PB2SpliceRestore(ParamBlock2* block, int index, int at, std::vector<PBEntry> removed,
                   std::vector<PBEntry> inserted);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;
  MSTR Description() override { return MSTR(L"Parameter table size"); }

private:
  AnimHandle block_;
  int index_;
  int at_;
  std::vector<PBEntry> removed_;
  std::vector<PBEntry> inserted_;
};

// Tells the dependents of a change whose state an undo record of another
// kind puts back (a reference value, a controller): one record goes before
// that record and tells on undo, one after it and tells on redo, so the
// notice always follows the change. A controller's exchange (structure)
// also tells REFMSG_SUBANIM_STRUCTURE_CHANGED.
class PB2NoticeRestore : public RestoreObj {
public:
  PB2NoticeRestore(ParamBlock2* block, int index, int tabIndex, bool onUndo, bool structure = false);
  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Parameter notice"); }

private:
  ParamBlock2* Live() const;
  AnimHandle block_;
  int index_;
  int tabIndex_;
  bool onUndo_;
  bool structure_;
};
