// Cameras: CameraObject, the family of camera objects (SuperClassID 0x20),
// and SimpleCamera, the host's standard camera, free (Class_ID (0x1001, 0))
// or targeted (0x1002, 0), whose field of view ("fov", degrees, animatable)
// lives in its parameter block. A targeted camera's node looks at a target
// node through a LookAtControl (anim/LookAtControl.h); the camera object
// itself holds no reference to it.
//
// Scripts make cameras with `freeCamera` and `targetCamera` (the latter with
// its target node "<name>.Target"; objects/LookAtBuiltins.cpp).
#pragma once

#include "Object.h"
#include "ParamBlockOwner.h"

constexpr Class_ID FREE_CAMERA_CLASS_ID{0x00001001, 0x00000000};
constexpr Class_ID TARGET_CAMERA_CLASS_ID{0x00001002, 0x00000000};

class CameraObject : public Object {
public:
  SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
  int IsRenderable() override { return 0; }
};

class SimpleCamera : public ParamBlockOwner<CameraObject> {
public:
  enum ParamIDs : ParamID { kFov = 0 };

  // loading: no block (the scene reader restores it).
  explicit SimpleCamera(BOOL targeted, BOOL loading = FALSE);

  Class_ID ClassID() override { return targeted_ ? TARGET_CAMERA_CLASS_ID : FREE_CAMERA_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Camera"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  BOOL targeted_;
};
