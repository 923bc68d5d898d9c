// PFSource: the Particle Flow source stand-in, a geometric object
// (Class_ID (0x50320C9A, 0)). Its five parameter blocks are its references
// 0-4 and its only path children: 0 emission ("quantity"), 1 display
// ("viewportPercent"), 2 render ("renderPercent"), 3 the source's own
// actions (PFActionTable.h), 4 the events wired to it ("actionLists"). It
// has no sub-animatables. It answers PFACTIONLIST_INTERFACE with block 3 and
// PFACTIONLISTSET_INTERFACE with block 4; an event whose node is deleted
// leaves block 4 (PFMSG_LIST_DROPPED). Scripts make it with `PFSource`.
#pragma once

#include "PFActionTable.h"
#include "objects/GeomObject.h"

class PFSource : public GeomObject, public IPFActionListSet {
public:
  enum BlockIDs : BlockID { kEmission = 0, kDisplay = 1, kRender = 2, kActionsBlock = 3, kListsBlock = 4 };
  static constexpr int kNumBlocks = 5;
  enum ListParamIDs : ParamID { kLists = 0 };

  // loading: no blocks (the scene reader restores them).
  explicit PFSource(BOOL loading = FALSE);

  Class_ID ClassID() override { return PF_SOURCE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using GeomObject::GetInterface;

  int NumRefs() override { return kNumBlocks; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumParamBlocks() override { return kNumBlocks; }
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(short id) override { return GetParamBlock(id); }

  int NumActionLists() override;
  INode* GetActionList(int index) override;
  bool AppendActionList(INode* list) override;
  bool RemoveActionList(int index) override;
  // Block 4's entry index is being deleted with its node.
  void DropDeletedList(int index);

  // Particle Flow objects are not copied as animation.
  BOOL CanCopyAnim() override { return FALSE; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"PF Source"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  // Block changes reach the dependents by propagation, but for the set's
  // structure change, which the source tells itself once the set is whole
  // again (outside undo and redo, which put it back whole).
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override;
  // The copy's blocks hold the same action and event nodes.
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  IParamBlock2* blocks_[kNumBlocks] = {};
  PFActionTable actions_;
};
