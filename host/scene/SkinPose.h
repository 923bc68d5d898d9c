// ISkinPose: the node's skin pose, the transform a skinned rig is bound in,
// handed out by GetInterface(Interface_ID). Kept and saved with the node;
// each setter is undoable and tells nothing (nothing depends on the pose
// until a rig assumes it).
#pragma once

#include "anim/RotationValue.h"
#include "anim/ScaleValue.h"
#include "core/BaseInterface.h"

constexpr Interface_ID SKIN_POSE_INTERFACE{0x66F226DE, 0x37FF3962};

class ISkinPose : public BaseInterface {
public:
  Interface_ID GetID() override { return SKIN_POSE_INTERFACE; }
  // The origin, the identity rotation (XYZ angles) and unit scale at first.
  virtual Point3 SkinPos() = 0;
  virtual RotationValue SkinRot() = 0;
  virtual ScaleValue SkinScale() = 0;
  virtual void SetSkinPos(const Point3& pos) = 0;
  virtual void SetSkinRot(const RotationValue& rot) = 0;
  virtual void SetSkinScaleFactors(const Point3& factors) = 0;
  virtual void SetSkinScaleOrient(const Quat& orient) = 0;
};
