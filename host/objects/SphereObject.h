// SphereObject: the host's sphere, a geometric object kept in its parameter
// block: "radius" (float, animatable), "segs" (int) and "hemisphere" (float
// 0-1, the part cut away, animatable). Scripts make it with `sphere`.
#pragma once

#include "GeomObject.h"
#include "ParamBlockOwner.h"

constexpr Class_ID SPHERE_OBJECT_CLASS_ID{0x48535450, 0x00000001};

class SphereObject : public ParamBlockOwner<GeomObject> {
public:
  enum ParamIDs : ParamID { kRadius = 0, kSegs = 1, kHemisphere = 2 };

  // loading: no block (the scene reader restores it).
  explicit SphereObject(BOOL loading = FALSE);

  Class_ID ClassID() override { return SPHERE_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Sphere"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
