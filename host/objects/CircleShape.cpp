/*
 * Implements a circle whose points and tangents are computed directly from sine and cosine, with
 * the radius read from the parameter block at the requested time. Positions are fractions of a
 * full turn, and a piece query turns its piece and param into such a fraction. The Bezier and
 * polyline conversions sample the same helpers, so every form starts at the same point and runs
 * the same way. Curve 0 is the only curve, and queries for other curves answer zero values.
 */
#include "CircleShape.h"

#include "plugins/ClassDirectory.h"

#include <cmath>
#include <numbers>

namespace {

class CircleShapeClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new CircleShape(loading)); }
  const MCHAR* ClassName() override { return L"Circle"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
  Class_ID ClassID() override { return CIRCLE_SHAPE_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

CircleShapeClassDesc circleDesc;
// Reference 1: reference 0 holds the shape's rendering parameters.
ParamBlockDesc2 circleParams(0, L"CircleParameters", 0, &circleDesc, P_AUTO_CONSTRUCT, 1,
                             {
                                 ParamDef(CircleShape::kRadius, L"radius", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e9f),
                             });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&circleDesc, whyNot);
}();

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Handle length of a quarter circle drawn as one cubic Bezier piece.
constexpr float kKappa = 0.5522847f;

// A turn of 0.25 gives (0, r, 0). The turn is not clamped, so values outside 0 to 1 wrap around
// the circle.
Point3 OnCircle(float r, float turn) { return Point3(r * std::cos(kTwoPi * turn), r * std::sin(kTwoPi * turn), 0.0f); }
// Has unit length and does not depend on the radius, which is why the tangent queries can ignore
// the time.
Point3 Tangent(float turn) { return Point3(-std::sin(kTwoPi * turn), std::cos(kTwoPi * turn), 0.0f); }

} // namespace

CircleShape::CircleShape(BOOL loading) {
  if (!loading) circleDesc.MakeAutoParamBlocks(this);
}

void CircleShape::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Circle"); }

ReferenceTarget* CircleShape::Clone(RemapDir& remap) {
  auto* copy = new CircleShape(TRUE);
  CopyShapeState(copy);
  // Reference 0 belongs to the shape base, so its rendering parameters are cloned separately from
  // the circle's own block, which is reference 1.
  if (ReferenceTarget* render = ShapeObject::GetReference(0)) copy->ReplaceReference(0, remap.CloneRef(render));
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

// Without a block the radius is 0 and every point falls on the origin.
float CircleShape::Radius(TimeValue t) { return pblock_ ? pblock_->GetFloat(kRadius, t) : 0.0f; }

// Curve -1 asks for the whole shape, which has the same 4 vertices as its single curve.
int CircleShape::NumberOfVertices(TimeValue /*t*/, int curve) { return curve == -1 || curve == 0 ? 4 : 0; }

// Along the curve a circle's pieces are of equal length, so simple and
// normalized params agree.
Point3 CircleShape::InterpCurve3D(TimeValue t, int curve, float param, int /*ptype*/) {
  return curve == 0 ? OnCircle(Radius(t), param) : Point3();
}

Point3 CircleShape::TangentCurve3D(TimeValue /*t*/, int curve, float param, int /*ptype*/) {
  return curve == 0 ? Tangent(param) : Point3();
}

float CircleShape::LengthOfCurve(TimeValue t, int curve) { return curve == 0 ? kTwoPi * Radius(t) : 0.0f; }

int CircleShape::NumberOfPieces(TimeValue /*t*/, int curve) { return curve == 0 ? 4 : 0; }

Point3 CircleShape::InterpPiece3D(TimeValue t, int curve, int piece, float param, int /*ptype*/) {
  if (curve != 0 || piece < 0 || piece > 3) return Point3();
  // Piece 1 at param 0.5 gives (1 + 0.5) / 4 = 0.375 of a turn, or 135 degrees. Param 1 of a piece
  // meets param 0 of the next.
  return OnCircle(Radius(t), (static_cast<float>(piece) + param) / 4.0f);
}

Point3 CircleShape::TangentPiece3D(TimeValue /*t*/, int curve, int piece, float param, int /*ptype*/) {
  if (curve != 0 || piece < 0 || piece > 3) return Point3();
  return Tangent((static_cast<float>(piece) + param) / 4.0f);
}

void CircleShape::MakeBezier(TimeValue t, BezierShape& shape) {
  const float r = Radius(t);
  BezierSpline spline;
  spline.closed = TRUE;
  for (int k = 0; k < 4; ++k) {
    const float turn = static_cast<float>(k) / 4.0f;
    BezierKnot knot;
    knot.p = OnCircle(r, turn);
    // For radius 25 the handles are about 13.81 long, so the knot at (25, 0, 0) gets its out
    // handle at (25, 13.81, 0) and its in handle at (25, -13.81, 0).
    knot.out = knot.p + Tangent(turn) * (kKappa * r);
    knot.in = knot.p - Tangent(turn) * (kKappa * r);
    spline.knots.Append(knot);
  }
  shape.splines.Append(spline);
}

void CircleShape::MakePolyShape(TimeValue t, PolyShape& shape, int steps, BOOL /*optimize*/) {
  // Any negative steps value means 6, giving 7 segments per piece and 28 points in all. With 0
  // steps only the 4 knots remain, which draws a square.
  const int perPiece = (steps < 0 ? 6 : steps) + 1;
  PolyLine line;
  line.closed = TRUE;
  // Stops one step short of the full turn, because the closed flag joins the last point to the
  // first and a repeated point would add an empty segment.
  for (int i = 0; i < 4 * perPiece; ++i)
    line.pts.Append(OnCircle(Radius(t), static_cast<float>(i) / static_cast<float>(4 * perPiece)));
  shape.lines.Append(line);
}

ShapeHierarchy& CircleShape::OrganizeCurves(TimeValue /*t*/, ShapeHierarchy* hier) {
  // The result is rebuilt in a member, so the returned reference shows the latest call. The single
  // parent entry of -1 marks a curve that lies inside no other.
  hierarchy_.New();
  hierarchy_.parents.Append(-1);
  hierarchy_.reverse.SetSize(1);
  if (hier) *hier = hierarchy_;
  return hierarchy_;
}
