/*
 * Converts row-vector transforms to and from a position, a quaternion and a scale, and
 * interpolates between quaternions. DecomposeMatrix divides the length out of each axis row and
 * hands the unit rows to QuatFromMatrix; ComposeMatrix multiplies the parts back together in the
 * matching order. The functions share no state.
 */
#include "RotationMath.h"

#include <cmath>

Quat Conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

Quat Slerp(const Quat& a, const Quat& b0, float u) {
  Quat b = b0;
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Both signs of b mean the same rotation; the one with a dot of at least 0 keeps theta within a
  // quarter turn, which is the shorter arc.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - u, wb = u;
  // Close to parallel, sin(theta) nears 0 and the division loses its precision, so the linear
  // weights stay and Normalize restores the length. With dot 0 and u 0.5, both weights are
  // sin(45°) / 1, about 0.707.
  if (dot < 0.9995f) {
    const float theta = std::acos(dot);
    const float s = std::sin(theta);
    wa = std::sin((1 - u) * theta) / s;
    wb = std::sin(u * theta) / s;
  }
  return Quat(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).Normalize();
}

Quat QuatFromMatrix(const Matrix3& m) {
  // m holds the transposed column-vector rotation (rows are the rotated
  // axes), so element (r, c) of the usual matrix is m.m[c][r].
  auto M = [&m](int r, int c) { return m.m[c][r]; };
  const float trace = M(0, 0) + M(1, 1) + M(2, 2);
  Quat q;
  // s is four times the component taken from the diagonal. The identity has trace 3, so s is 4 and
  // w is 1. Without a positive trace w may be near 0, so the largest diagonal element picks the
  // divisor: a half turn about x (1, -1, -1) gives s = 4 and x = 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(M(2, 1) - M(1, 2)) / s, (M(0, 2) - M(2, 0)) / s, (M(1, 0) - M(0, 1)) / s, 0.25f * s};
  } else if (M(0, 0) > M(1, 1) && M(0, 0) > M(2, 2)) {
    const float s = std::sqrt(1.0f + M(0, 0) - M(1, 1) - M(2, 2)) * 2;
    q = {0.25f * s, (M(0, 1) + M(1, 0)) / s, (M(0, 2) + M(2, 0)) / s, (M(2, 1) - M(1, 2)) / s};
  } else if (M(1, 1) > M(2, 2)) {
    const float s = std::sqrt(1.0f + M(1, 1) - M(0, 0) - M(2, 2)) * 2;
    q = {(M(0, 1) + M(1, 0)) / s, 0.25f * s, (M(1, 2) + M(2, 1)) / s, (M(0, 2) - M(2, 0)) / s};
  } else {
    const float s = std::sqrt(1.0f + M(2, 2) - M(0, 0) - M(1, 1)) * 2;
    q = {(M(0, 2) + M(2, 0)) / s, (M(1, 2) + M(2, 1)) / s, 0.25f * s, (M(1, 0) - M(0, 1)) / s};
  }
  return q.Normalize();
}

void DecomposeMatrix(const Matrix3& tm, Point3& pos, Quat& rot, Point3& scale) {
  pos = tm.GetTrans();
  Point3 axes[3] = {tm.GetRow(0), tm.GetRow(1), tm.GetRow(2)};
  for (int i = 0; i < 3; ++i) scale[i] = axes[i].Length();
  Matrix3 r;
  for (int i = 0; i < 3; ++i) {
    // A zero-length row is not divided; r keeps the row it was constructed with.
    if (scale[i] > 0) r.SetRow(i, axes[i] / scale[i]);
  }
  r.SetTrans(Point3::Origin);
  rot = QuatFromMatrix(r);
}

Matrix3 ComposeMatrix(const Point3& pos, const Quat& rot, const Point3& scale) {
  Matrix3 r;
  r.SetRotate(rot);
  // The left factor applies first, so the scale acts along the axes before they are rotated.
  Matrix3 tm = ScaleMatrix(scale) * r;
  tm.SetTrans(pos);
  tm.ValidateFlags();
  return tm;
}

Quat Inverse(const Quat& q) {
  const float n = DotProd(q, q);
  return n > 0 ? Quat(-q.x / n, -q.y / n, -q.z / n, q.w / n) : Quat();
}

float DotProd(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

void MakeClosest(Quat& q, const Quat& to) {
  if (DotProd(q, to) < 0) q = Quat(-q.x, -q.y, -q.z, -q.w);
}
