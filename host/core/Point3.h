// Three-component vectors and colours.
#pragma once

#include <cmath>

class Point3 {
public:
  float x = 0, y = 0, z = 0;

  constexpr Point3() = default;
  constexpr Point3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  // A mix of float and double arguments, or three ints, is ambiguous between this and the float
  // constructor.
  constexpr Point3(double ax, double ay, double az)
      : x(static_cast<float>(ax)), y(static_cast<float>(ay)), z(static_cast<float>(az)) {}

  // Any index other than 0 and 1 reaches z.
  float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

  constexpr Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Point3 operator-() const { return {-x, -y, -z}; }
  constexpr Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
  constexpr Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
  constexpr Point3& operator+=(const Point3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Point3& operator-=(const Point3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  // Compares as floats do, unlike Matrix3's bitwise test: 0.0 equals -0.0, and a NaN component
  // makes a vector unequal even to itself.
  constexpr bool operator==(const Point3&) const = default;

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // A zero vector comes back as it is instead of being divided by zero, so the result is not
  // always of length 1.
  Point3 Normalize() const { const float l = Length(); return l > 0 ? *this / l : *this; }

  static const Point3 Origin;
  static const Point3 XAxis;
  static const Point3 YAxis;
  static const Point3 ZAxis;
};

inline constexpr Point3 operator*(float f, const Point3& p) { return p * f; }
inline constexpr float DotProd(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order matters: XAxis with YAxis gives ZAxis, and swapping them gives its negative.
inline constexpr Point3 CrossProd(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Defined out here because the class is still incomplete inside its own body; inline lets every
// source that includes the header share one object.
inline const Point3 Point3::Origin{0.0f, 0.0f, 0.0f};
inline const Point3 Point3::XAxis{1.0f, 0.0f, 0.0f};
inline const Point3 Point3::YAxis{0.0f, 1.0f, 0.0f};
inline const Point3 Point3::ZAxis{0.0f, 0.0f, 1.0f};

// Colours with components in 0..1.
class Color {
public:
  float r = 0, g = 0, b = 0;

  constexpr Color() = default;
  constexpr Color(float ar, float ag, float ab) : r(ar), g(ag), b(ab) {}
  explicit constexpr Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
  constexpr bool operator==(const Color&) const = default;
  // Implicit, so a colour passes where a Point3 is expected; the way back must be spelled out as
  // Color(p).
  constexpr operator Point3() const { return {r, g, b}; }
};
