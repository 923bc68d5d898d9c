// Param2ArrayRestore: the undo record of one value record added to one list
// of a parameter block record. Undo puts the list back as it was before the
// addition, redo as it was after. The lists hold pointers; the records stay
// owned by the list, and the added record, once its addition is undone for
// good (the undo record is dropped while undone), by this undo record, which
// then deletes it.
#pragma once

#include "handlers/objects/Pblock2Param.h"
#include "refs/Animatable.h"
#include "undo/RestoreObj.h"

class RefAnimPblock2;

class Param2ArrayRestore : public RestoreObj {
public:
  // Which list of the record: its overridden parameters or its tables.
  enum class Which { Params, Tabs };

  // Made just before added is appended: the undo copy is the list as it is.
  // The record is named by handle, so an undo record that outlives it does
  // nothing.
  Param2ArrayRestore(RefAnimPblock2* record, Which which, Pblock2Param* added, int addition = 1);
  ~Param2ArrayRestore() override;

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"Parameter override"); }

private:
  ParamList* List() const;

  ParamList undoCopy_;
  ParamList redoCopy_;
  Pblock2Param* added_;
  int addition_;
  int undone_ = 0;
  AnimHandle record_;
  Which which_;
};
