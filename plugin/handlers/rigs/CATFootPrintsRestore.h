// CATFootPrintsRestore: the undo record that RefAnimCAT::PostOverride puts on
// an active hold at the end of a rig's load. It keeps the rig's footprint
// nodes and their transforms at time 0 as they were when it was made; when
// the hold that holds it is accepted, it puts the footprints back there,
// keyed under animate mode. Undo and redo change nothing.
//
// The nodes are kept by handle: one deleted before the hold ends is passed
// over.
#pragma once

#include "core/Matrix3.h"
#include "core/Tab.h"
#include "undo/RestoreObj.h"

#include <vector>

class INode;

class CATFootPrintsRestore : public RestoreObj {
public:
  explicit CATFootPrintsRestore(const Tab<INode*>& nodes);
  void Restore(int) override {}
  void Redo() override {}
  int Size() override { return 0; }
  void EndHold() override;
  MSTR Description() override { return MSTR(L"CATFootPrintsRestore"); }

private:
  std::vector<ULONG> nodes_;
  std::vector<Matrix3> tms_;
};
