// One parameter value in transit: a definition's default and range, and the
// value a PBAccessor sees. Which member counts follows the parameter's type:
// f for float, i for int and bool, p for point3 and colour, s for string and
// file name, r for the reference-target types.
#pragma once

#include "core/Point3.h"
#include "core/WStr.h"

class ReferenceTarget;

struct PB2Value {
  float f = 0.0f;
  int i = 0;
  Point3 p;
  MSTR s;
  ReferenceTarget* r = nullptr;
};
