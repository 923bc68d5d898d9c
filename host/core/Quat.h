// Rotations as unit quaternions.
#pragma once

#include "Point3.h"

#include <cmath>

class Quat {
public:
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

  // Rotation by angle (radians) about an axis.
  static Quat FromAngleAxis(float angle, const Point3& axis);

  constexpr bool operator==(const Quat&) const = default;
  constexpr Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  bool IsIdentity() const { return x == 0 && y == 0 && z == 0 && (w == 1 || w == -1); }
  // Component by component within epsilon (q and -q, the same rotation, differ).
  bool Equals(const Quat& q, float epsilon = 1e-6f) const {
    return std::fabs(x - q.x) <= epsilon && std::fabs(y - q.y) <= epsilon && std::fabs(z - q.z) <= epsilon &&
           std::fabs(w - q.w) <= epsilon;
  }
  Quat Normalize() const;
};
