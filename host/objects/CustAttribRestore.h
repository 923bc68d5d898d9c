// CustAttribRestore: the undo record of a change to a custom-attribute
// container: the attribute list before and after, the attributes held through
// an UndoKeeper. The container is named by handle. Internal to host/objects.
#pragma once

#include "CustAttribContainer.h"
#include "UndoKeeper.h"
#include "undo/RestoreObj.h"

class CustAttribRestore : public RestoreObj {
public:
  // Made before the change.
  explicit CustAttribRestore(CustAttribContainer* cc);
  ~CustAttribRestore() override;
  CustAttribRestore(const CustAttribRestore&) = delete;
  CustAttribRestore& operator=(const CustAttribRestore&) = delete;

  void SetAfter(const std::vector<CustAttrib*>& after);
  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Custom attributes"); }

private:
  void Put(const std::vector<CustAttrib*>& list);

  AnimHandle cc_;
  std::vector<CustAttrib*> before_;
  std::vector<CustAttrib*> after_;
  UndoKeeper* keeper_;
};
