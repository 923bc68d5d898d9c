// CurvelessShape: the base of a shape whose stand-in draws nothing (the
// text shape, the shape Boolean). It answers every curve query as a shape
// with no curves and no pieces, and cannot be converted.
#pragma once

#include "ShapeObject.h"

class CurvelessShape : public ShapeObject {
public:
  int NumberOfVertices(TimeValue /*t*/, int /*curve*/ = -1) override { return 0; }
  int NumberOfCurves(TimeValue /*t*/) override { return 0; }
  BOOL CurveClosed(TimeValue /*t*/, int /*curve*/) override { return FALSE; }
  Point3 InterpCurve3D(TimeValue, int, float, int = PARAM_SIMPLE) override { return Point3(); }
  Point3 TangentCurve3D(TimeValue, int, float, int = PARAM_SIMPLE) override { return Point3(); }
  float LengthOfCurve(TimeValue /*t*/, int /*curve*/) override { return 0.0f; }
  int NumberOfPieces(TimeValue /*t*/, int /*curve*/) override { return 0; }
  Point3 InterpPiece3D(TimeValue, int, int, float, int = PARAM_SIMPLE) override { return Point3(); }
  Point3 TangentPiece3D(TimeValue, int, int, float, int = PARAM_SIMPLE) override { return Point3(); }
  MtlID GetMatID(TimeValue, int, int) override { return 0; }
  BOOL CanMakeBezier() override { return FALSE; }
  void MakeBezier(TimeValue /*t*/, BezierShape& /*shape*/) override {}
  void MakePolyShape(TimeValue, PolyShape&, int = -1, BOOL = FALSE) override {}
  // An empty hierarchy: there are no curves to nest.
  ShapeHierarchy& OrganizeCurves(TimeValue /*t*/, ShapeHierarchy* hier = nullptr) override {
    hierarchy_.New();
    if (hier) *hier = hierarchy_;
    return hierarchy_;
  }

private:
  ShapeHierarchy hierarchy_;
};
