// One entry of a parameter block 2's parameter.
#pragma once

#include "PBBitmap.h"

#include <memory>

// The plain value (the member the type uses) and the reference slot's
// target, a controller or a reference-target value.
struct PBEntry {
  float f = 0.0f;
  int i = 0;
  Point3 p;
  MSTR s;
  Point2 p2;
  Point4 p4;
  Matrix3 m;
  // Shared between the block and its undo records, never changed in place.
  std::shared_ptr<const PBBitmap> bm;
  ReferenceTarget* ref = nullptr;
};
