// ForestObject: stand-in of another firm's scattering object (geometric
// object (0x79FE41C2, 0x1D7B4FB1)). Its parameter block ("density", float,
// "source", node) is ordinary data; its scattered items ("plants", an int
// of its own, outside the block) are its geometry: changing them tells the
// dependents REFMSG_CHANGE with part id 2 (geometry), undoably. Scene files
// keep the plants in chunk 0x0100 (int32). Scripts make it with
// `forestObject`.
//
// When its source node changes (moved, re-picked), the forest lays its
// plants out again on it: a geometry change it makes of itself, which no
// dependent should take for an edit of the forest. It tells its dependents
// kWatchMessage with part id kWatchOff before and kWatchOn after.
#pragma once

#include "objects/GeomObject.h"
#include "objects/ParamBlockOwner.h"

constexpr Class_ID FOREST_OBJECT_CLASS_ID{0x79FE41C2, 0x1D7B4FB1};

class ForestObject : public ParamBlockOwner<GeomObject> {
public:
  enum ParamIDs : ParamID { kDensity = 0, kSource = 1 };
  static constexpr PartID kGeometryPart = 2;
  // Brackets the forest's own rebuilds: part id kWatchOff before, kWatchOn
  // after.
  static constexpr RefMessage kWatchMessage = 0x283;
  static constexpr PartID kWatchOff = 0;
  static constexpr PartID kWatchOn = 1;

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
  // A change of the source node lays the plants out again (Rescatter).
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

private:
  void StorePlants(int plants);
  // The plants laid out again on the source: a geometry change inside the
  // watch bracket.
  void Rescatter();

  int plants_ = 0;
};
