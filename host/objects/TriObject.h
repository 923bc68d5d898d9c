// TriObject: the host's editable-mesh object (geometric object (9, 0)).
// Plug-ins make it by its identity when they need a plain mesh node. The
// stand-in holds no mesh: there is no geometry pipeline.
#pragma once

#include "GeomObject.h"

constexpr Class_ID TRIOBJ_CLASS_ID{9, 0};

class TriObject : public GeomObject {
public:
  Class_ID ClassID() override { return TRIOBJ_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Mesh"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
