// PointHelper: the host's point helper, a helper object kept in its parameter
// block: "size" (float, animatable), "cross" and "box" (bools, how it is
// drawn). It carries the host's usual point-helper Class_ID (0x2013, 0).
// Scripts make it with `point`.
#pragma once

#include "HelperObject.h"
#include "ParamBlockOwner.h"

constexpr Class_ID POINT_HELPER_CLASS_ID{0x00002013, 0x00000000};

class PointHelper : public ParamBlockOwner<HelperObject> {
public:
  enum ParamIDs : ParamID { kSize = 0, kCross = 1, kBox = 2 };

  // loading: no block (the scene reader restores it).
  explicit PointHelper(BOOL loading = FALSE);

  Class_ID ClassID() override { return POINT_HELPER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Point"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
