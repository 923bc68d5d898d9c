// CircleShape: the host's circle, a shape of one closed curve in the XY plane
// around the origin, made of four quarter pieces, kept in its parameter
// block: "radius" (float, animatable). Its rendering parameters are the
// shape base's (reference and sub-animatable 0), its block reference and
// sub-animatable 1. Scripts make it with `circle`.
#pragma once

#include "ParamBlockOwner.h"
#include "ShapeObject.h"

constexpr Class_ID CIRCLE_SHAPE_CLASS_ID{0x48535452, 0x00000001};

class CircleShape : public ParamBlockOwner<ShapeObject> {
public:
  enum ParamIDs : ParamID { kRadius = 0 };

  // loading: no block (the scene reader restores it).
  explicit CircleShape(BOOL loading = FALSE);

  Class_ID ClassID() override { return CIRCLE_SHAPE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Circle"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;

  // One closed curve; params run counterclockwise from (radius, 0, 0).
  int NumberOfVertices(TimeValue t, int curve = -1) override;
  int NumberOfCurves(TimeValue /*t*/) override { return 1; }
  BOOL CurveClosed(TimeValue /*t*/, int curve) override { return curve == 0; }
  Point3 InterpCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
  Point3 TangentCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
  float LengthOfCurve(TimeValue t, int curve) override;
  int NumberOfPieces(TimeValue t, int curve) override;
  Point3 InterpPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
  Point3 TangentPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
  MtlID GetMatID(TimeValue /*t*/, int /*curve*/, int /*piece*/) override { return 0; }
  BOOL CanMakeBezier() override { return TRUE; }
  void MakeBezier(TimeValue t, BezierShape& shape) override;
  // steps: points per piece between knots (-1: 6).
  void MakePolyShape(TimeValue t, PolyShape& shape, int steps = -1, BOOL optimize = FALSE) override;
  ShapeHierarchy& OrganizeCurves(TimeValue t, ShapeHierarchy* hier = nullptr) override;

private:
  float Radius(TimeValue t);

  ShapeHierarchy hierarchy_;
};
