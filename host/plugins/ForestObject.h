// ForestObject: stand-in of another firm's scattering object (geometric
// object (0x79FE41C2, 0x1D7B4FB1)). Its parameter block ("density", float,
// "source", node) is ordinary data; its scattered items ("plants", an int
// of its own, outside the block) are its geometry: changing them tells the
// dependents REFMSG_CHANGE with part id 2 (geometry), undoably. Scene files
// keep the plants in chunk 0x0100 (int32). Scripts make it with
// `forestObject`.
#pragma once

#include "objects/GeomObject.h"
#include "objects/ParamBlockOwner.h"

constexpr Class_ID FOREST_OBJECT_CLASS_ID{0x79FE41C2, 0x1D7B4FB1};

class ForestObject : public ParamBlockOwner<GeomObject> {
public:
  enum ParamIDs : ParamID { kDensity = 0, kSource = 1 };
  static constexpr PartID kGeometryPart = 2;

  // While loading, no block (the scene reader restores it).
  explicit ForestObject(BOOL loading = FALSE);

  Class_ID ClassID() override { return FOREST_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  int GetPlants() const { return plants_; }
  // Undoable; tells the dependents of a geometry change.
  void SetPlants(int plants);

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Forest"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  void StorePlants(int plants);

  int plants_ = 0;
};
