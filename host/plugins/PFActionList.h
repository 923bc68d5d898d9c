// The Particle Flow action list (an event of a particle system) as a
// creatable helper class: scenes may hold one, and plug-ins may make one
// through CreateInstance(HELPER_CLASS_ID, PF_ACTION_LIST_CLASS_ID). The
// stand-in keeps no actions: the list is an empty helper whose class the
// plug-ins' kind tests recognise.
#pragma once

#include "ParticleFlow.h"

class PFActionList : public HelperObject {
public:
  Class_ID ClassID() override { return PF_ACTION_LIST_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Event"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
