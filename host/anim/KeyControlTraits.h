// What the key controllers differ in, one traits class per value type: the
// controller's identity, how values interpolate between keys, compose with
// an incoming value (CTRL_RELATIVE), follow an edit made with animation off
// (every key moves by the same change), and weigh in a list (a weight of 1
// gives the value, 0 the neutral one). Used by KeyControl and ListControl.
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
  static Value Weighted(const Value& v, float w) { return v * w; }
};

struct Point3KeyTraits {
  using Value = Point3;
  static Value Neutral() { return Point3(); }
  static Value Interpolate(const Value& a, const Value& b, float u) { return a + (b - a) * u; }
  static Value Compose(const Value& own, const Value& incoming) { return own + incoming; }
  static Value Offset(const Value& key, const Value& from, const Value& to) { return key + (to - from); }
  static Value Weighted(const Value& v, float w) { return v * w; }
};

struct RotationKeyTraits {
  using Value = Quat;
  static Value Neutral() { return Quat(); }
  static Value Interpolate(const Value& a, const Value& b, float u);
  // The own rotation first, then the incoming one.
  static Value Compose(const Value& own, const Value& incoming);
  static Value Offset(const Value& key, const Value& from, const Value& to);
  static Value Weighted(const Value& v, float w);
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
  static Value Weighted(const Value& v, float w);
};
