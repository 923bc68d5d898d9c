// PolyShape: a shape as polylines, what modifiers that work on outlines ask
// a shape for (ShapeObject::MakePolyShape).
#pragma once

#include "core/Point3.h"
#include "core/Tab.h"

class PolyLine {
public:
  Tab<Point3> pts;
  BOOL closed = FALSE;
};

class PolyShape {
public:
  int NumLines() const { return lines.Count(); }
  // Empties the shape.
  void NewShape() { lines.ZeroCount(); }

  Tab<PolyLine> lines;
};
