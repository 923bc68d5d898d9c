// What the key controllers differ in, one traits class per value type: the
// controller's identity, how values interpolate between keys, compose with
// an incoming value (CTRL_RELATIVE), and follow an edit made with animation
// off (every key moves by the same change). Used by KeyControl only.
#pragma once

#include "ScaleValue.h"
#include "core/ClassId.h"
#include "core/Point3.h"
#include "core/Quat.h"

struct FloatKeyTraits {
  using Value = float;
  static Value Neutral() { return 0.0f; }
  static Value Interpolate(const Value& a, const Value& b, float u) { return a + (b - a) * u; }
  static Value Compose(const Value& own, const Value& incoming) { return own + incoming; }
  static Value Offset(const Value& key, const Value& from, const Value& to) { return key + (to - from); }
};

struct Point3KeyTraits {
  using Value = Point3;
  static Value Neutral() { return Point3(); }
  static Value Interpolate(const Value& a, const Value& b, float u) { return a + (b - a) * u; }
  static Value Compose(const Value& own, const Value& incoming) { return own + incoming; }
  static Value Offset(const Value& key, const Value& from, const Value& to) { return key + (to - from); }
};

struct RotationKeyTraits {
  using Value = Quat;
  static Value Neutral() { return Quat(); }
  static Value Interpolate(const Value& a, const Value& b, float u);
  // The own rotation first, then the incoming one.
  static Value Compose(const Value& own, const Value& incoming);
  static Value Offset(const Value& key, const Value& from, const Value& to);
};

struct ScaleKeyTraits {
  using Value = ScaleValue;
  static Value Neutral() { return ScaleValue(); }
  static Value Interpolate(const Value& a, const Value& b, float u);
  // Factors multiply.
  static Value Compose(const Value& own, const Value& incoming);
  // Each factor is multiplied by to / from; a zero factor in from takes
  // to's factor.
  static Value Offset(const Value& key, const Value& from, const Value& to);
};
