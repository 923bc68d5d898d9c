// Lights: LightObject, the family of light objects (SuperClassID 0x30), and
// GenLight, the host's standard light. A standard light keeps its values in
// its parameter block ("type", "on", "multiplier", "rgb") and its
// include/exclude list (ExclList) in the reference slots after the block, so
// the light depends on every node the list names. The light tracker
// (scene/LightTracker.h) references every node that holds a light.
//
// Scripts make standard lights with `omniLight`, `freeSpot` and
// `directionalLight` and edit the list with `.excludeList`/`.includeList`.
#pragma once

#include "ExclList.h"
#include "Object.h"
#include "ParamBlockOwner.h"

constexpr Class_ID STANDARD_LIGHT_CLASS_ID{0x48535460, 0x00000001};

// Light types ("type"). 1 and 4 are the targeted spot and directional
// lights, whose target node the stand-in never makes.
constexpr int OMNI_LIGHT = 0;
constexpr int DIR_LIGHT = 2;
constexpr int FSPOT_LIGHT = 3;

class LightObject : public Object {
public:
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  int IsRenderable() override { return 0; }
  // The light's include/exclude list, or null for a light that has none.
  virtual ExclList* GetExclList() { return nullptr; }
  virtual int Type() = 0;
  virtual void SetType(int type) = 0;
};

class GenLight : public ParamBlockOwner<LightObject>, public ExclListOwner {
public:
  enum ParamIDs : ParamID { kType = 0, kOn = 1, kMultiplier = 2, kColor = 3 };
  // The scene-file chunk of the include/exclude list.
  static constexpr USHORT kExclListChunk = 0x0100;

  // A light of that type; loading: no block (the scene reader restores it).
  explicit GenLight(int type = OMNI_LIGHT, BOOL loading = FALSE);

  Class_ID ClassID() override { return STANDARD_LIGHT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  // "Omni", "Spot" or "Direct", after the type.
  void InitNodeName(MSTR& s) override;
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  ExclList* GetExclList() override { return &exclList_; }
  // Through the block: undoable, told to the dependents.
  int Type() override;
  void SetType(int type) override;
  BOOL GetUseLight();
  void SetUseLight(BOOL on);

  // Slot 0 the block, then the list's nodes.
  int NumRefs() override { return BlockRef() + 1 + exclList_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Changes of the block reach the dependents; those of the listed nodes
  // (a node moved, renamed) are no change of the light and stop here.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The copy's list names the same nodes with the same flags.
  ReferenceTarget* Clone(RemapDir& remap) override;

  ExclList* GetOwnedExclList(int which) override { return which == 0 ? &exclList_ : nullptr; }
  int GetExclListFirstRef(int /*which*/) override { return BlockRef() + 1; }

private:
  ExclList exclList_{this, 0};
};
