// Cameras: CameraObject, the family of camera objects (SuperClassID 0x20),
// and SimpleCamera, the host's standard camera, free (Class_ID (0x1001, 0))
// or targeted (0x1002, 0). Its values live in its parameter block: the field
// of view ("fov", degrees, animatable) and five display switches
// ("orthoProjection", "showCone", "showHorizon", "showRanges",
// "clipManually"), which scripts reach by name. A targeted camera's node
// looks at a target node through a LookAtControl (anim/LookAtControl.h); the
// camera object itself holds no reference to it.
//
// A change of a switch or of the type reaches the dependents as
// REFMSG_CHANGE with part id kCameraSettingsPart; a change of the field of
// view keeps the block's part id. SetType is undoable; the class of the
// camera follows its type. Becoming targeted gives each of the camera's
// nodes a target node and a LookAtControl looking at it; becoming free
// takes them back (objects/LookAtTargets.h).
//
// Scripts make cameras with `freeCamera` and `targetCamera` (the latter with
// its target node "<name>.Target"; objects/LookAtBuiltins.cpp) and switch
// the type with `.type` (#free or #target).
#pragma once

#include "Object.h"
#include "ParamBlockOwner.h"

constexpr Class_ID FREE_CAMERA_CLASS_ID{0x00001001, 0x00000000};
constexpr Class_ID TARGET_CAMERA_CLASS_ID{0x00001002, 0x00000000};
// The part id of a change of a camera's switches or type.
constexpr PartID kCameraSettingsPart = 3;

class CameraObject : public Object {
public:
  SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
  int IsRenderable() override { return 0; }

  // The standard settings; a camera without them answers 0 and ignores
  // the setters.
  virtual int Type() { return 0; }
  virtual void SetType(int /*type*/) {}
  virtual BOOL IsOrtho() { return FALSE; }
  virtual void SetOrtho(BOOL /*on*/) {}
  virtual BOOL GetConeState() { return FALSE; }
  virtual void SetConeState(BOOL /*on*/) {}
  virtual BOOL GetHorzLineState() { return FALSE; }
  virtual void SetHorzLineState(BOOL /*on*/) {}
  virtual BOOL GetEnvDisplay() { return FALSE; }
  virtual void SetEnvDisplay(BOOL /*on*/, int /*notify*/ = TRUE) {}
  virtual BOOL GetManualClip() { return FALSE; }
  virtual void SetManualClip(BOOL /*on*/) {}
};

class SimpleCamera : public ParamBlockOwner<CameraObject> {
public:
  enum ParamIDs : ParamID { kFov = 0, kOrtho = 1, kShowCone = 2, kShowHorizon = 3, kShowRanges = 4, kClipManually = 5 };
  // Types, as Type answers them.
  static constexpr int kFree = 0;
  static constexpr int kTarget = 1;

  // loading: no block (the scene reader restores it).
  explicit SimpleCamera(BOOL targeted, BOOL loading = FALSE);

  Class_ID ClassID() override { return targeted_ ? TARGET_CAMERA_CLASS_ID : FREE_CAMERA_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Camera"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
  // A switch's change goes on with part id kCameraSettingsPart.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

  int Type() override { return targeted_ ? kTarget : kFree; }
  // Undoable; any type other than kFree makes the camera targeted. The
  // dependents hear of it after the nodes' targets changed.
  void SetType(int type) override;
  BOOL IsOrtho() override { return Switch(kOrtho); }
  void SetOrtho(BOOL on) override { SetSwitch(kOrtho, on); }
  BOOL GetConeState() override { return Switch(kShowCone); }
  void SetConeState(BOOL on) override { SetSwitch(kShowCone, on); }
  BOOL GetHorzLineState() override { return Switch(kShowHorizon); }
  void SetHorzLineState(BOOL on) override { SetSwitch(kShowHorizon, on); }
  BOOL GetEnvDisplay() override { return Switch(kShowRanges); }
  // notify is accepted as the host's callers pass it: the block tells the
  // dependents either way.
  void SetEnvDisplay(BOOL on, int /*notify*/ = TRUE) override { SetSwitch(kShowRanges, on); }
  BOOL GetManualClip() override { return Switch(kClipManually); }
  void SetManualClip(BOOL on) override { SetSwitch(kClipManually, on); }

private:
  BOOL Switch(ParamID id);
  void SetSwitch(ParamID id, BOOL on);
  // Stores the type without a record (undo and redo put it back), telling
  // the dependents when tell is set.
  void PutType(BOOL targeted, bool tell);

  BOOL targeted_;
};
