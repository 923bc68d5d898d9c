// Affine transforms: four rows of three floats (three axes and the translation)
// and a flags word that marks identity parts, 52 bytes in all. Points are row
// vectors: p * A * B applies A first, so a node's world transform is its local
// transform times its parent's world transform.
#pragma once

#include "HostTypes.h"
#include "Point3.h"
#include "Quat.h"

constexpr DWORD POS_IDENT = 1;
constexpr DWORD ROT_IDENT = 2;
constexpr DWORD SCL_IDENT = 4;
constexpr DWORD MAT_IDENT = POS_IDENT | ROT_IDENT | SCL_IDENT;

class Matrix3 {
public:
  float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  DWORD flags = MAT_IDENT;

  Matrix3() = default;
  // Matrix3(1) is the identity, Matrix3(0) all zeros, as in the host.
  explicit Matrix3(int identity);
  Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3);

  void IdentityMatrix();
  void Zero();
  bool IsIdentity() const;

  Point3 GetRow(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
  void SetRow(int i, const Point3& p);
  Point3 GetTrans() const { return GetRow(3); }
  void SetTrans(const Point3& p);
  void Translate(const Point3& p);
  void Scale(const Point3& s);
  void RotateZ(float angle);
  void SetRotate(const Quat& q);

  Matrix3 operator*(const Matrix3& b) const;
  Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
  bool operator==(const Matrix3& o) const;

  // Inverse of an affine matrix; a singular matrix gives the identity.
  Matrix3 Inverse() const;

  Point3 PointTransform(const Point3& p) const;
  Point3 VectorTransform(const Point3& p) const;

  // Recomputes the identity flags from the values.
  void ValidateFlags();
};

static_assert(sizeof(Matrix3) == 52, "scene files store matrices as 52 bytes");

inline Point3 operator*(const Point3& p, const Matrix3& m) { return m.PointTransform(p); }
Matrix3 Inverse(const Matrix3& m);
Matrix3 TransMatrix(const Point3& p);
Matrix3 ScaleMatrix(const Point3& s);
Matrix3 RotateZMatrix(float angle);

// An axis-aligned box; empty until a point is added.
class Box3 {
public:
  Point3 pmin{1e30f, 1e30f, 1e30f};
  Point3 pmax{-1e30f, -1e30f, -1e30f};

  Box3() = default;
  Box3(const Point3& a, const Point3& b) : pmin(a), pmax(b) {}
  void Init() { *this = Box3(); }
  bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
  Box3& operator+=(const Point3& p);
  Box3& operator+=(const Box3& b);
  Point3 Center() const { return (pmin + pmax) * 0.5f; }
  Point3 Width() const { return pmax - pmin; }
};
