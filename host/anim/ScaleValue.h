// The value of a scale controller: the scale factors along three axes and
// the rotation of those axes (the identity for plain axis scaling).
#pragma once

#include "core/Point3.h"
#include "core/Quat.h"

struct ScaleValue {
  Point3 s{1.0f, 1.0f, 1.0f};
  Quat q;

  constexpr ScaleValue() = default;
  constexpr explicit ScaleValue(const Point3& scale, const Quat& axes = Quat()) : s(scale), q(axes) {}
  constexpr bool operator==(const ScaleValue&) const = default;
};
