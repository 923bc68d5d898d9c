// The undo records of the older parameter block's record (RefAnimPblock):
// one entry's value before an edit, and the number of entries before one was
// appended. Both name the record by handle, so one that outlives it does
// nothing, and find their entry by parameter index, since the table may
// have moved.
#pragma once

#include "handlers/objects/RefAnimPblock.h"
#include "undo/RestoreObj.h"

class PblockParamRestore : public RestoreObj {
public:
  PblockParamRestore(RefAnimPblock* record, const PblockParam& before);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"Parameter override value"); }

private:
  AnimHandle record_;
  PblockParam before_;
  PblockParam redo_;
};

class ParamArrayRestore : public RestoreObj {
public:
  explicit ParamArrayRestore(RefAnimPblock* record);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"Parameter override"); }

private:
  AnimHandle record_;
  std::size_t count_;
  std::vector<PblockParam> dropped_;
};
