// BoxObject: the host's box, a geometric object of given width, length and
// height, kept in its parameter block ("width", "length", "height", floats
// that may be animated). It is what tests and example scenes put in nodes
// when they need ordinary geometry; scripts make it with `box`.
#pragma once

#include "GeomObject.h"
#include "ParamBlockOwner.h"
#include "core/Point3.h"

constexpr Class_ID BOX_OBJECT_CLASS_ID{0x48535402, 0x00000001};

class BoxObject : public ParamBlockOwner<GeomObject> {
public:
  enum ParamIDs : ParamID { kWidth = 0, kLength = 1, kHeight = 2 };

  // A box of that width, length and height.
  explicit BoxObject(const Point3& size = Point3(25.0f, 25.0f, 25.0f));
  // For the class descriptor: without loading, a box of the default size;
  // while loading, no block (the scene reader restores it).
  explicit BoxObject(BOOL loading);

  Class_ID ClassID() override { return BOX_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  // Width, length and height at time 0.
  Point3 GetSize();
  // Sets them through the block (undoable; the dependents are told).
  void SetSize(const Point3& size);

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Box"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
