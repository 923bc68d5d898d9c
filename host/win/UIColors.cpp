#include "win/UIColors.h"

#include <map>

namespace {

std::map<int, Point3>& Colors() {
  // The defaults of the numbers the plug-ins ask for.
  static std::map<int, Point3> colors = {
      {20, Point3(0.0f, 0.6f, 0.9f)}, // the wire colour new helpers get
  };
  return colors;
}

} // namespace

Point3 GetUIColor(int which) {
  auto it = Colors().find(which);
  return it == Colors().end() ? Point3() : it->second;
}

void SetUIColor(int which, const Point3& color) { Colors()[which] = color; }
