// PlaneObject: the host's plane, a flat geometric object of given width and
// length ("width", "length" in its parameter block) that has the real-world
// map size switch (RealWorldMapSize.h, off for a new plane). Scripts make it
// with `plane`.
#pragma once

#include "GeomObject.h"
#include "ParamBlockOwner.h"
#include "RealWorldMapSize.h"

constexpr Class_ID PLANE_OBJECT_CLASS_ID{0x48535405, 0x00000001};

class PlaneObject : public ParamBlockOwner<GeomObject> {
public:
  enum ParamIDs : ParamID { kWidth = 0, kLength = 1 };

  // loading: no block (the scene reader restores it).
  explicit PlaneObject(BOOL loading = FALSE);

  Class_ID ClassID() override { return PLANE_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  using ParamBlockOwner<GeomObject>::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Plane"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  RealWorldMapSizeSwitch rws_{*this};
};
