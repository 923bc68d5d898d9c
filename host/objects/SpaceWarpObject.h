// Space warps: WSMObject, the family of space-warp objects (SuperClassID
// 0x830) whose nodes bend or push what is bound to them, and GravityWarp,
// the host's gravity space warp (Class_ID (0x485354A0, 1)) with its
// "strength" (float, animatable) in its parameter block. The stand-in binds
// nothing to a space warp: only the object and its node exist.
//
// Scripts make it with `gravity`.
#pragma once

#include "Object.h"
#include "ParamBlockOwner.h"

constexpr Class_ID GRAVITY_WARP_CLASS_ID{0x485354A0, 0x00000001};

class WSMObject : public Object {
public:
  SClass_ID SuperClassID() override { return WSM_OBJECT_CLASS_ID; }
  int IsRenderable() override { return 0; }
};

class GravityWarp : public ParamBlockOwner<WSMObject> {
public:
  enum ParamIDs : ParamID { kStrength = 0 };

  // loading: no block (the scene reader restores it).
  explicit GravityWarp(BOOL loading = FALSE);

  Class_ID ClassID() override { return GRAVITY_WARP_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Gravity"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
