// SelectionRestore: the undo record of a change of the scene's selection.
// Nodes are named by handle; those gone or out of the scene are skipped.
// Internal to host/scene.
#pragma once

#include "refs/RefTypes.h"
#include "undo/RestoreObj.h"

#include <vector>

class INode;

class SelectionRestore : public RestoreObj {
public:
  SelectionRestore(const std::vector<INode*>& before, const std::vector<INode*>& after);

  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Selection"); }

private:
  void Put(const std::vector<AnimHandle>& keep, const std::vector<AnimHandle>& other);

  std::vector<AnimHandle> before_;
  std::vector<AnimHandle> after_;
};
