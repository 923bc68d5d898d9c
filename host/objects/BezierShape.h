// BezierShape: a shape as Bezier splines, what a shape that can be edited as
// splines hands out (ShapeObject::MakeBezier).
#pragma once

#include "core/Point3.h"
#include "core/Tab.h"

// One knot: the point and its incoming and outgoing handles.
class BezierKnot {
public:
  Point3 in;
  Point3 p;
  Point3 out;
};

class BezierSpline {
public:
  Tab<BezierKnot> knots;
  BOOL closed = FALSE;
};

class BezierShape {
public:
  int SplineCount() const { return splines.Count(); }
  // Empties the shape.
  void NewShape() { splines.ZeroCount(); }

  Tab<BezierSpline> splines;
};
