// ShapeHierarchy: how a shape's closed curves nest (which curve lies inside
// which), as a shape reports it when asked to organise its curves.
#pragma once

#include "core/BitArray.h"
#include "core/Tab.h"

class ShapeHierarchy {
public:
  // Empties the hierarchy.
  void New() {
    parents.ZeroCount();
    reverse.SetSize(0);
  }

  // For each curve, the curve that encloses it, or -1 for an outermost one.
  Tab<int> parents;
  // Curves whose direction must be reversed to alternate with their parents.
  BitArray reverse;
};
