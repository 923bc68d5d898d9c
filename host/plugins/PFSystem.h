// PFSystem and PFAction: two plain Particle Flow helpers. PFSystem
// (Class_ID (0x74F93B01, 0x1EB34300)) is the system a source node may be
// linked under; PFAction (Class_ID (0x48535430, 2)) is an action that is
// not a test: it answers PFACTION_INTERFACE and holds nothing. Scripts make
// them with `PFSystem` and `PFAction`.
#pragma once

#include "ParticleFlow.h"

class PFSystem : public HelperObject {
public:
  Class_ID ClassID() override { return PF_SYSTEM_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"PF System"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

class PFAction : public HelperObject {
public:
  Class_ID ClassID() override { return PF_ACTION_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using HelperObject::GetInterface;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Action"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  IPFAction action_;
};
