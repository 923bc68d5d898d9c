// Rotation helpers the controllers need beyond core/Quat: interpolation,
// inversion, and taking a transform apart into position, rotation and scale.
#pragma once

#include "core/Matrix3.h"
#include "core/Quat.h"

// The inverse rotation of a unit quaternion.
Quat Conjugate(const Quat& q);
// The inverse of any quaternion: the conjugate divided by the squared
// length; the zero quaternion gives the identity.
Quat Inverse(const Quat& q);
// The four-component dot product; its magnitude is 1 for two unit
// quaternions of the same rotation.
float DotProd(const Quat& a, const Quat& b);
// Flips q to -q (the same rotation) when it lies in the other hemisphere
// from to (negative dot product), so that the two compare component by
// component.
void MakeClosest(Quat& q, const Quat& to);
// Spherical interpolation from a (u = 0) to b (u = 1) along the shorter arc.
Quat Slerp(const Quat& a, const Quat& b, float u);
// The rotation whose matrix (Matrix3::SetRotate) is the rotation part of m,
// whose rows must be orthonormal.
Quat QuatFromMatrix(const Matrix3& m);
// tm = scale × rotation × translation (row vectors): the three parts. The
// scale is the length of each axis row; a zero axis keeps the rotation of
// the others.
void DecomposeMatrix(const Matrix3& tm, Point3& pos, Quat& rot, Point3& scale);
// The inverse of DecomposeMatrix.
Matrix3 ComposeMatrix(const Point3& pos, const Quat& rot, const Point3& scale);
