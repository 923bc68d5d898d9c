// PFActionTable: the action list of an event or a source, kept in one of its
// owner's parameter blocks: parameter 0 the action nodes, 1 their on/off
// states (one entry per action), 2 the display state. Several lists may hold
// one action node; a deleted action node leaves its position empty. The
// owner answers PFACTIONLIST_INTERFACE with its table.
#pragma once

#include "ParticleFlow.h"
#include "params/ParamType.h"

class IParamBlock2;
class ReferenceTarget;
class RemapDir;

class PFActionTable : public IPFActionList {
public:
  enum ParamIDs : ParamID { kActions = 0, kActive = 1, kDisplay = 2 };

  // owner tells its dependents of the changes; block is asked anew each
  // time (an owner read from a file gets its block late).
  PFActionTable(ReferenceTarget* owner, IParamBlock2* (*block)(ReferenceTarget* owner));

  int NumActions() override;
  INode* GetAction(int index) override;
  bool AppendAction(INode* action) override;
  bool InsertAction(INode* action, int index) override;
  bool RemoveAction(int index) override;
  bool IsActionActive(int index) override;
  bool ActivateAction(int index, bool active) override;
  bool IsDisplayOn() override;
  void DisplayOn() override;
  void DisplayOff() override;

  // After the owner was cloned through remap (this the copy's table): each
  // action node that the same operation copies becomes its copy; one that
  // it does not copy stays shared. No undo record, no message.
  void TakeCopiedActions(RemapDir& remap);

private:
  void Tell(RefMessage message);

  ReferenceTarget* owner_;
  IParamBlock2* (*block_)(ReferenceTarget* owner);
};
