// Lights: LightObject, the family of light objects (SuperClassID 0x30), and
// GenLight, the host's standard light. A standard light keeps its values in
// its parameter block ("type", "on", "multiplier", "rgb", the switches named
// in ParamIDs, "spotShape" and "decayType"), its shadow generator in the
// reference after the block, and its include/exclude list (ExclList) in the
// reference slots after that, so the light depends on every node the list
// names. The light tracker (scene/LightTracker.h) references every node
// that holds a light.
//
// Its class follows its type: Class_ID (0x1011 + type, 0). A change of the
// type, a switch other than the global shadow settings, the spot shape or the
// decay reaches the dependents as REFMSG_CHANGE with part id
// kLightSettingsPart; a change of the global shadow switch with part id
// kLightShadowPart; a new shadow generator as REFMSG_SUBANIM_STRUCTURE_CHANGED
// (0x102). Other block values keep the block's part id.
//
// Scripts make standard lights with `omniLight`, `freeSpot`, `targetSpot`
// and `directionalLight`, and edit the list with `.excludeList`/
// `.includeList`.
#pragma once

#include "ExclList.h"
#include "Object.h"
#include "ParamBlockOwner.h"

// Light types ("type"). The targeted kinds' target node comes with
// `targetSpot`; a type change makes or deletes none.
constexpr int OMNI_LIGHT = 0;
constexpr int TSPOT_LIGHT = 1;
constexpr int DIR_LIGHT = 2;
constexpr int FSPOT_LIGHT = 3;
constexpr int TDIR_LIGHT = 4;

// The standard light's class for a type.
constexpr Class_ID StandardLightClassID(int type) { return Class_ID(0x1011 + static_cast<ULONG>(type), 0); }

constexpr PartID kLightSettingsPart = 3;
constexpr PartID kLightShadowPart = 0x400;

// The family of shadow generators (a light's shadow type).
constexpr SClass_ID SHADOW_TYPE_CLASS_ID = 0x10E0;

class LightObject : public Object {
public:
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  int IsRenderable() override { return 0; }
  // The light's include/exclude list, or null for a light that has none.
  virtual ExclList* GetExclList() { return nullptr; }
  virtual int Type() = 0;
  virtual void SetType(int type) = 0;
};

// A shadow generator: no values of its own beyond its class. Two classes,
// "Shadow Map" (0x100, 0x1E0) and "Ray Traced Shadow" (0x100, 0x1E1).
class ShadowType : public ReferenceTarget {
public:
  static constexpr Class_ID kShadowMapClassID{0x100, 0x1E0};
  static constexpr Class_ID kRayTraceClassID{0x100, 0x1E1};

  explicit ShadowType(Class_ID id = kShadowMapClassID) : id_(id) {}
  Class_ID ClassID() override { return id_; }
  SClass_ID SuperClassID() override { return SHADOW_TYPE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_SUCCEED; }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  Class_ID id_;
};

class GenLight : public ParamBlockOwner<LightObject>, public ExclListOwner {
public:
  enum ParamIDs : ParamID {
    kType = 0,
    kOn = 1,
    kMultiplier = 2,
    kColor = 3,
    kCastShadows = 4,
    kUseGlobalShadows = 5,
    kUseNearAtten = 6,
    kShowNearAtten = 7,
    kUseFarAtten = 8,
    kShowFarAtten = 9,
    kShowCone = 10,
    kOvershoot = 11,
    kSpotShape = 12, // 0 circle, 1 rectangle
    kAffectDiffuse = 13,
    kAffectSpecular = 14,
    kAmbientOnly = 15,
    kProjector = 16,
    kDecayType = 17, // 0 none, 1 inverse, 2 inverse square
  };
  // The scene-file chunk of the include/exclude list.
  static constexpr USHORT kExclListChunk = 0x0100;

  // A light of that type; loading: no block (the scene reader restores it).
  explicit GenLight(int type = OMNI_LIGHT, BOOL loading = FALSE);

  Class_ID ClassID() override { return StandardLightClassID(Type()); }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  // "Omni", "Spot" or "Direct", after the type.
  void InitNodeName(MSTR& s) override;
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  ExclList* GetExclList() override { return &exclList_; }
  // The setters go through the block: undoable, told to the dependents.
  int Type() override;
  void SetType(int type) override;
  BOOL GetUseLight() { return Switch(kOn); }
  void SetUseLight(BOOL on) { SetSwitch(kOn, on); }
  BOOL GetShadow() { return Switch(kCastShadows); }
  void SetShadow(BOOL on) { SetSwitch(kCastShadows, on); }
  BOOL GetUseGlobal() { return Switch(kUseGlobalShadows); }
  void SetUseGlobal(BOOL on) { SetSwitch(kUseGlobalShadows, on); }
  BOOL GetUseAttenNear() { return Switch(kUseNearAtten); }
  void SetUseAttenNear(BOOL on) { SetSwitch(kUseNearAtten, on); }
  BOOL GetAttenNearDisplay() { return Switch(kShowNearAtten); }
  void SetAttenNearDisplay(BOOL on) { SetSwitch(kShowNearAtten, on); }
  BOOL GetUseAtten() { return Switch(kUseFarAtten); }
  void SetUseAtten(BOOL on) { SetSwitch(kUseFarAtten, on); }
  BOOL GetAttenDisplay() { return Switch(kShowFarAtten); }
  void SetAttenDisplay(BOOL on) { SetSwitch(kShowFarAtten, on); }
  BOOL GetConeDisplay() { return Switch(kShowCone); }
  // notify is accepted as the host's callers pass it: the block tells the
  // dependents either way.
  void SetConeDisplay(BOOL on, BOOL /*notify*/ = TRUE) { SetSwitch(kShowCone, on); }
  BOOL GetOvershoot() { return Switch(kOvershoot); }
  void SetOvershoot(BOOL on) { SetSwitch(kOvershoot, on); }
  int GetSpotShape() { return pblock_ ? pblock_->GetInt(kSpotShape) : 0; }
  void SetSpotShape(int shape) { SetInt(kSpotShape, shape); }
  BOOL GetAffectDiffuse() { return Switch(kAffectDiffuse); }
  void SetAffectDiffuse(BOOL on) { SetSwitch(kAffectDiffuse, on); }
  BOOL GetAffectSpecular() { return Switch(kAffectSpecular); }
  void SetAffectSpecular(BOOL on) { SetSwitch(kAffectSpecular, on); }
  BOOL GetAmbientOnly() { return Switch(kAmbientOnly); }
  void SetAmbientOnly(BOOL on) { SetSwitch(kAmbientOnly, on); }
  BOOL GetProjector() { return Switch(kProjector); }
  void SetProjector(BOOL on) { SetSwitch(kProjector, on); }
  int GetDecayType() { return pblock_ ? pblock_->GetInt(kDecayType) : 0; }
  void SetDecayType(int decay) { SetInt(kDecayType, decay); }
  // The shadow generator (reference kShadowRef), or null.
  ShadowType* GetShadowGenerator() { return shadow_; }
  // Undoable; the dependents hear REFMSG_SUBANIM_STRUCTURE_CHANGED.
  void SetShadowGenerator(ShadowType* shadow);

  // Slot 0 the block, 1 the shadow generator, then the list's nodes.
  int NumRefs() override { return ShadowRef() + 1 + exclList_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Changes of the block reach the dependents (a setting's with its part
  // id); those of the listed nodes (a node moved, renamed) and of the shadow
  // generator's own values are no change of the light and stop here.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The copy's list names the same nodes with the same flags; it shares the
  // shadow generator's copy through remap.
  ReferenceTarget* Clone(RemapDir& remap) override;

  ExclList* GetOwnedExclList(int which) override { return which == 0 ? &exclList_ : nullptr; }
  int GetExclListFirstRef(int /*which*/) override { return ShadowRef() + 1; }

private:
  int ShadowRef() { return BlockRef() + 1; }
  BOOL Switch(ParamID id) { return pblock_ && pblock_->GetInt(id) != 0 ? TRUE : FALSE; }
  void SetSwitch(ParamID id, BOOL on) { SetInt(id, on ? 1 : 0); }
  void SetInt(ParamID id, int value);

  // The type the class answers: the block's, kept here for a light whose
  // block is not restored yet (loading: the descriptor's).
  int type_;
  ShadowType* shadow_ = nullptr;
  ExclList exclList_{this, 0};
};
