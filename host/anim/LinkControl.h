// LinkControl: the link constraint (Class_ID (0x873FE764, 0xAABE8601)), a
// transform controller that hands its node from one parent node to the next
// over time. Reference and sub-animatable 0 is its own offset controller (a
// position/rotation/scale controller, "Offset": the node's transform
// relative to the node it is linked to); reference 1 and sub-animatable 1
// the parameter block (GetParamBlock(0), "Parameters") holding the links:
// "targets" (nodes) and "start_times" (ticks), entry by entry. At t the
// link whose start time is the latest not after t holds: the node's
// transform is the offset times that node's world transform. Before the
// first link, or without one, the offset composes with the node's parent.
// Setting a transform sets the offset.
//
// Edits of the links are the block's changes (REFMSG_CHANGE from the block);
// a new block (ReplaceBlock) tells the dependents
// REFMSG_SUBANIM_STRUCTURE_CHANGED and REFMSG_CHANGE.
#pragma once

#include "Control.h"
#include "objects/ParamBlockOwner.h"

class INode;

constexpr Class_ID LINK_CONTROL_CLASS_ID{0x873FE764, 0xAABE8601};

// The offset slot under the block: one reference, one sub-animatable.
class LinkOffsetSlot : public Control {
public:
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? offset_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) offset_ = rtarg;
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? offset_ : nullptr; }
  MSTR SubAnimName(int i, bool /*localized*/ = true) override { return i == 0 ? MSTR(L"Offset") : MSTR(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }

protected:
  ReferenceTarget* offset_ = nullptr;
};

class LinkControl : public ParamBlockOwner<LinkOffsetSlot> {
public:
  enum ParamIDs : ParamID { kTargets = 0, kStartTimes = 1 };

  // loading: no offset controller and no block (the scene reader restores
  // them).
  explicit LinkControl(BOOL loading = FALSE);

  Class_ID ClassID() override { return LINK_CONTROL_CLASS_ID; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  int GetLinkCount();
  // Appends a link to node from start (ticks), undoably; FALSE for a null
  // node or one that the constraint cannot reference.
  BOOL AddLink(INode* node, TimeValue start);
  // Deletes link index, undoably; FALSE out of range.
  BOOL DeleteLink(int index);
  // Puts block in the place of the current one (undoably) and tells the
  // dependents of the new structure.
  void ReplaceBlock(IParamBlock2* block);

  BOOL IsLeaf() override { return FALSE; }
  // Another link constraint's offset value and links.
  void Copy(Control* from) override;
  // val is a Matrix3*.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // val is a Matrix3*: the offset's new value (relative: applied after it).
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  Control* Offset();
  // The node linked at t, or null.
  INode* LinkAt(TimeValue t);
};
