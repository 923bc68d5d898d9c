// IPoint2: a point in window pixels (x to the right, y downwards).
#pragma once

struct IPoint2 {
  int x = 0;
  int y = 0;
};
