// DummyObject: the empty helper a group head holds (the host's dummy helper,
// with the host's usual dummy Class_ID (0x876234, 0)). Made by the scripts'
// `group`; it keeps nothing of its own.
#pragma once

#include "objects/HelperObject.h"

constexpr Class_ID DUMMY_CLASS_ID{0x00876234, 0x00000000};

class DummyObject : public HelperObject {
public:
  Class_ID ClassID() override { return DUMMY_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Dummy"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
