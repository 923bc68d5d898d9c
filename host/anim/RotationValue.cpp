#include "RotationValue.h"

#include "RotationMath.h"

#include <algorithm>
#include <cmath>

namespace {

// The axes of each Euler order, in the order they apply.
constexpr int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

int KnownOrder(int order) { return order >= 0 && order < 6 ? order : 0; }

Point3 Axis(int i) { return i == 0 ? Point3(1.0f, 0.0f, 0.0f) : i == 1 ? Point3(0.0f, 1.0f, 0.0f) : Point3(0.0f, 0.0f, 1.0f); }

} // namespace

RotationValue::RotationValue(const Point3& angles, int order)
    : v_{angles.x, angles.y, angles.z, 0}, order_(static_cast<short>(KnownOrder(order))) {}

RotationValue::RotationValue(const Quat& q) : v_{q.x, q.y, q.z, q.w}, order_(kQuat) {}

Quat RotationValue::ToQuat() const {
  if (order_ == kQuat) return Quat(v_[0], v_[1], v_[2], v_[3]);
  // Points are row vectors: the rotation applied first stands leftmost.
  Matrix3 m;
  for (int axis : kAxes[KnownOrder(order_)]) {
    Matrix3 r;
    r.SetRotate(Quat::FromAngleAxis(v_[axis], Axis(axis)));
    m = m * r;
  }
  return QuatFromMatrix(m);
}

Point3 RotationValue::ToEulerAngles(int eulerType) const {
  const int order = KnownOrder(eulerType);
  if (order_ == order) return Point3(v_[0], v_[1], v_[2]);
  Matrix3 m;
  m.SetRotate(ToQuat());
  // In column form R = Rk(c) Rj(b) Ri(a), R[r][c] being the row-vector
  // matrix's m[c][r]; s is the sign of the axis permutation.
  const int i = kAxes[order][0], j = kAxes[order][1], k = kAxes[order][2];
  const float s = j == (i + 1) % 3 ? 1.0f : -1.0f;
  auto R = [&](int r, int c) { return m.m[c][r]; };
  const float b = std::asin(std::clamp(-s * R(k, i), -1.0f, 1.0f));
  float a = 0, c = 0;
  if (std::fabs(R(k, i)) < 0.999999f) {
    a = std::atan2(s * R(k, j), R(k, k));
    c = std::atan2(s * R(j, i), R(i, i));
  } else {
    // Gimbal lock: the first and last axes line up; all of it goes to the first.
    a = std::atan2(-s * R(j, k), R(j, j));
  }
  float out[3] = {0, 0, 0};
  out[i] = a;
  out[j] = b;
  out[k] = c;
  return Point3(out[0], out[1], out[2]);
}
