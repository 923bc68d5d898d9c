// CyclicLinksRestore: the undo record of a RefNode's links kept by handle
// (the recorded parent and local children that referencing would close a
// reference cycle). It holds the links as they were before a change and,
// once undone, as they were after. Put by RefNode before each change of
// them while the hold is on.
#pragma once

#include "refs/Animatable.h"
#include "undo/RestoreObj.h"

#include <vector>

class RefNode;

// One side of the record.
struct CyclicLinks {
  AnimHandle parent = 0;
  std::vector<AnimHandle> children;
};

class CyclicLinksRestore : public RestoreObj {
public:
  // Takes the record's current links.
  explicit CyclicLinksRestore(RefNode* record);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 40; }
  MSTR Description() override { return MSTR(L"Node record links"); }

private:
  // The record, or null once it is gone.
  RefNode* Record() const;

  AnimHandle record_;
  CyclicLinks undo_;
  CyclicLinks redo_;
};
