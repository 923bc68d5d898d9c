// The Particle Flow action list (an event of a particle system) as a
// creatable helper class: scenes may hold one, and plug-ins may make one
// through CreateInstance(HELPER_CLASS_ID, PF_ACTION_LIST_CLASS_ID), which is
// cheap (one small block). Its actions and their states live in its block 0
// (PFActionTable.h), which is its only reference and sub-animatable.
#pragma once

#include "PFActionTable.h"
#include "objects/ParamBlockOwner.h"

class PFActionList : public ParamBlockOwner<HelperObject> {
public:
  // loading: no block (the scene reader restores it).
  explicit PFActionList(BOOL loading = FALSE);

  Class_ID ClassID() override { return PF_ACTION_LIST_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using HelperObject::GetInterface;

  // Particle Flow objects are not copied as animation.
  BOOL CanCopyAnim() override { return FALSE; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Event"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  // The copy's list holds the copies of the action nodes that the same
  // operation copies (CloneNodes puts every node copy in its remap first),
  // and the original's other action nodes.
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  PFActionTable actions_;
};
