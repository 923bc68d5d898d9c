// RotationValue: a rotation as the host keeps it where the form it was given
// in matters: three Euler angles (radians, about x, y and z) with the order
// in which they apply, or a quaternion. Four floats and a 16-bit order code,
// as skin poses store them.
#pragma once

#include "core/Point3.h"
#include "core/Quat.h"

class RotationValue {
public:
  // Order codes. The Euler orders name the axes in the order they apply;
  // kQuat marks a quaternion (x, y, z, w in the four floats).
  enum EulerType : short { kXYZ = 0, kXZY = 1, kYZX = 2, kYXZ = 3, kZXY = 4, kZYX = 5 };
  static constexpr short kQuat = 1000;

  // The identity, as XYZ angles.
  RotationValue() = default;
  // Euler angles about x, y and z applied in order; an unknown order is XYZ.
  RotationValue(const Point3& angles, int order);
  explicit RotationValue(const Quat& q);

  // The order code: one of EulerType, or kQuat.
  short Flag() const { return order_; }
  // The stored floats: the three angles and 0, or the quaternion.
  float operator[](int i) const { return v_[i & 3]; }

  Quat ToQuat() const;
  // The same rotation as angles about x, y and z for the Euler order
  // eulerType (radians; an unknown order answers the XYZ angles).
  Point3 ToEulerAngles(int eulerType) const;

  bool operator==(const RotationValue&) const = default;

private:
  float v_[4] = {0, 0, 0, 0};
  short order_ = kXYZ;
};
