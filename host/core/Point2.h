// Two- and four-component float vectors, as parameter blocks hold them.
#pragma once

class Point2 {
public:
  float x = 0, y = 0;

  constexpr Point2() = default;
  constexpr Point2(float ax, float ay) : x(ax), y(ay) {}
  constexpr bool operator==(const Point2&) const = default;
};

class Point4 {
public:
  float x = 0, y = 0, z = 0, w = 0;

  constexpr Point4() = default;
  constexpr Point4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  constexpr bool operator==(const Point4&) const = default;
};
