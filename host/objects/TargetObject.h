// TargetObject: the object of a look-at target node (Class_ID (0x1020, 0)),
// the point a targeted camera or light looks at through its node's
// LookAtControl. It holds nothing but its node's position, never renders,
// and counts as geometry when nothing looks at it.
#pragma once

#include "GeomObject.h"

constexpr Class_ID TARGET_OBJECT_CLASS_ID{0x00001020, 0x00000000};

class TargetObject : public GeomObject {
public:
  Class_ID ClassID() override { return TARGET_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  int IsRenderable() override { return 0; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Target"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
