/*
 * Builds, combines and inverts affine transforms, and grows boxes around points. The flags travel
 * beside the values: SetRow only clears them, a product keeps those that both factors have, and
 * ValidateFlags works them out from the numbers, so it has to run after rows are written to regain
 * them. Translate, Scale and RotateZ multiply on the right by a matrix from the free functions
 * below, so they act after what the matrix already does and change its translation too.
 */
#include "Matrix3.h"

#include <cmath>
#include <cstring>

// The angle is in radians. A turn of 90 degrees about z gives about (0, 0, 0.707, 0.707), from
// which SetRotate makes the first row (0, 1, 0), the same turn as RotateZMatrix.
Quat Quat::FromAngleAxis(float angle, const Point3& axis) {
  const Point3 a = axis.Normalize();
  const float s = std::sin(angle / 2);
  return {a.x * s, a.y * s, a.z * s, std::cos(angle / 2)};
}

Quat Quat::Normalize() const {
  const float l = std::sqrt(x * x + y * y + z * z + w * w);
  return l > 0 ? Quat(x / l, y / l, z / l, w / l) : Quat();
}

Matrix3::Matrix3(int identity) {
  if (!identity) Zero();
}

Matrix3::Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3) {
  SetRow(0, r0);
  SetRow(1, r1);
  SetRow(2, r2);
  SetRow(3, r3);
  ValidateFlags();
}

void Matrix3::IdentityMatrix() { *this = Matrix3(); }

void Matrix3::Zero() {
  std::memset(m, 0, sizeof m);
  flags = 0;
}

bool Matrix3::IsIdentity() const { return *this == Matrix3(); }

void Matrix3::SetRow(int i, const Point3& p) {
  m[i][0] = p.x;
  m[i][1] = p.y;
  m[i][2] = p.z;
  flags &= i == 3 ? ~POS_IDENT : ~(ROT_IDENT | SCL_IDENT);
}

void Matrix3::SetTrans(const Point3& p) { SetRow(3, p); }

void Matrix3::Translate(const Point3& p) { *this = *this * TransMatrix(p); }
void Matrix3::Scale(const Point3& s) { *this = *this * ScaleMatrix(s); }
void Matrix3::RotateZ(float angle) { *this = *this * RotateZMatrix(angle); }

void Matrix3::SetRotate(const Quat& q0) {
  const Quat q = q0.Normalize();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  SetRow(0, {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)});
  SetRow(1, {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)});
  SetRow(2, {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)});
  SetRow(3, Point3::Origin);
  ValidateFlags();
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
  Matrix3 r(0);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      float v = 0;
      for (int k = 0; k < 3; ++k) v += m[i][k] * b.m[k][j];
      // The fourth column is implied as 0, 0, 0, 1, so only the translation row picks up b's
      // translation.
      if (i == 3) v += b.m[3][j];
      r.m[i][j] = v;
    }
  }
  r.flags = flags & b.flags;
  return r;
}

bool Matrix3::operator==(const Matrix3& o) const {
  // Compares bits and flags: 0.0 and -0.0 differ, and equal values with different flags are
  // unequal.
  return std::memcmp(m, o.m, sizeof m) == 0 && flags == o.flags;
}

Point3 Matrix3::PointTransform(const Point3& p) const { return VectorTransform(p) + GetRow(3); }

Point3 Matrix3::VectorTransform(const Point3& p) const {
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
}

Matrix3 Matrix3::Inverse() const {
  const Point3 a = GetRow(0), b = GetRow(1), c = GetRow(2);
  const float det = DotProd(a, CrossProd(b, c));
  // The determinant shrinks with the cube of a uniform scale: a scale of 1e-11 gives about 1e-33,
  // which already counts as singular.
  if (std::fabs(det) < 1e-30f) return Matrix3();
  // Rows of the inverse's 3x3 part are the columns of the adjugate.
  const Point3 r0 = CrossProd(b, c) / det, r1 = CrossProd(c, a) / det, r2 = CrossProd(a, b) / det;
  Matrix3 inv(0);
  for (int i = 0; i < 3; ++i) {
    inv.m[i][0] = r0[i];
    inv.m[i][1] = r1[i];
    inv.m[i][2] = r2[i];
  }
  // Needs the 3x3 part filled in above: undoing p * A + t means sending -t through the inverted
  // axes.
  inv.SetRow(3, -inv.VectorTransform(GetRow(3)));
  inv.ValidateFlags();
  return inv;
}

void Matrix3::ValidateFlags() {
  const Matrix3 id;
  flags = 0;
  if (GetRow(3) == Point3::Origin) flags |= POS_IDENT;
  // The nine floats are the three axes. Rotation and scale are not told apart, so a pure scale
  // leaves both flags clear.
  if (std::memcmp(m, id.m, sizeof(float) * 9) == 0) flags |= ROT_IDENT | SCL_IDENT;
}

Matrix3 Inverse(const Matrix3& m) { return m.Inverse(); }

Matrix3 TransMatrix(const Point3& p) {
  Matrix3 r;
  r.SetTrans(p);
  return r;
}

Matrix3 ScaleMatrix(const Point3& s) {
  Matrix3 r;
  r.SetRow(0, {s.x, 0.0f, 0.0f});
  r.SetRow(1, {0.0f, s.y, 0.0f});
  r.SetRow(2, {0.0f, 0.0f, s.z});
  r.ValidateFlags();
  return r;
}

Matrix3 RotateZMatrix(float angle) {
  Matrix3 r;
  const float c = std::cos(angle), s = std::sin(angle);
  r.SetRow(0, {c, s, 0.0f});
  r.SetRow(1, {-s, c, 0.0f});
  r.ValidateFlags();
  return r;
}

Box3& Box3::operator+=(const Point3& p) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < pmin[i]) pmin[i] = p[i];
    if (p[i] > pmax[i]) pmax[i] = p[i];
  }
  return *this;
}

Box3& Box3::operator+=(const Box3& b) {
  // A fresh box has its corners at 1e30 and -1e30; added as points, they would stretch this box to
  // that size.
  if (!b.IsEmpty()) {
    *this += b.pmin;
    *this += b.pmax;
  }
  return *this;
}
