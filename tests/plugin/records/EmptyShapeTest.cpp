// The placeholder shape: a shape without curves that keeps the shape base's
// rendering parameters and a plain list of animatable properties.
#include "records/EmptyShape.h"

#include "objects/ShapeRenderParams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that a shape without curves gives fixed answers to curve queries, leaves conversion
// targets as it found them and still carries one set of rendering parameters from its base. The
// property test uses a small property class whose tag tells two entries of the same id apart.
// Shapes are held by a smart pointer that calls DeleteThis, so they are freed the host's way even
// when a fatal check ends a test early.
class TestProp : public AnimProperty {
public:
  TestProp(DWORD id, int tag) : id_(id), tag(tag) {}
  DWORD ID() override { return id_; }
  DWORD id_;
  int tag;
};

// Objects are freed through the host's own deletion path.
struct ShapeDeleter {
  void operator()(EmptyShape* s) const { s->DeleteThis(); }
};
using ShapePtr = std::unique_ptr<EmptyShape, ShapeDeleter>;

TEST(EmptyShape, AnswersAsAShapeWithoutCurves) {
  ShapePtr shape(new EmptyShape());
  EXPECT_EQ(shape->NumberOfVertices(0), 0);
  EXPECT_EQ(shape->NumberOfVertices(0, 0), 0);
  EXPECT_EQ(shape->NumberOfCurves(0), 0);
  // The curve count is 0, so curve 0 does not exist; this call and the ones below must still give
  // a defined answer.
  EXPECT_EQ(shape->CurveClosed(0, 0), FALSE);
  EXPECT_EQ(shape->InterpCurve3D(0, 0, 0.5f), Point3(0.0f, 0.0f, 0.0f));
  // A unit vector and not zero, so a caller that normalizes the tangent does not divide by zero.
  EXPECT_EQ(shape->TangentCurve3D(0, 0, 0.5f), Point3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(shape->LengthOfCurve(0, 0), 0.0f);
  EXPECT_EQ(shape->NumberOfPieces(0, 0), 0);
  EXPECT_EQ(shape->InterpPiece3D(0, 0, 0, 0.5f), Point3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(shape->TangentPiece3D(0, 0, 0, 0.5f), Point3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(shape->GetMatID(0, 0, 0), 0);
  EXPECT_EQ(shape->CanMakeBezier(), FALSE);

  EXPECT_EQ(shape->ClassID(), EMPTY_SHAPE_CLASS_ID);
  EXPECT_EQ(shape->SuperClassID(), SHAPE_CLASS_ID);
  EXPECT_EQ(shape->Eval(0).obj, shape.get());
  MSTR name;
  shape->InitNodeName(name);
  EXPECT_EQ(name, MSTR(L"Shape"));
  EXPECT_EQ(shape->GetCreateMouseCallBack(), nullptr);
  EXPECT_EQ(shape->CanCopyAnim(), FALSE);
}

TEST(EmptyShape, ConversionsLeaveTheOutputAsPassed) {
  ShapePtr shape(new EmptyShape());
  PolyShape poly;
  shape->MakePolyShape(0, poly);
  // This alone cannot tell a cleared shape from an untouched one; the filled ones below can.
  EXPECT_EQ(poly.NumLines(), 0);

  // Whatever the caller already had stays.
  PolyShape filled;
  filled.lines.Append(PolyLine());
  shape->MakePolyShape(0, filled, 4, TRUE);
  EXPECT_EQ(filled.NumLines(), 1);
  BezierShape bez;
  bez.splines.Append(BezierSpline());
  shape->MakeBezier(0, bez);
  EXPECT_EQ(bez.SplineCount(), 1);
}

TEST(EmptyShape, OrganizeCurvesGivesAnEmptyHierarchyEveryTime) {
  ShapePtr shape(new EmptyShape());
  ShapeHierarchy hier;
  // Two entries to begin with, so a count of 0 afterwards shows that the passed hierarchy was
  // emptied.
  hier.parents.Append(-1);
  hier.parents.Append(0);
  // Bound by reference, so that the later append reaches the object the shape handed out; a copy
  // would make the last check pass for nothing.
  ShapeHierarchy& out = shape->OrganizeCurves(0, &hier);
  EXPECT_EQ(hier.parents.Count(), 0);
  EXPECT_EQ(out.parents.Count(), 0);

  // A caller that fills the returned hierarchy must not see it next time.
  out.parents.Append(3);
  EXPECT_EQ(shape->OrganizeCurves(0).parents.Count(), 0);
}

TEST(EmptyShape, KeepsTheShapeBaseRenderingParameters) {
  ShapePtr shape(new EmptyShape());
  ASSERT_EQ(shape->NumRefs(), 1);
  ASSERT_EQ(shape->NumSubs(), 1);
  ShapeRenderParams* params = shape->GetRenderParams();
  ASSERT_NE(params, nullptr);
  // The same object is reached as reference 0 and as sub-animatable 0.
  EXPECT_EQ(shape->GetReference(0), params);
  EXPECT_EQ(shape->SubAnim(0), params);

  // Both values are moved away from the defaults, FALSE and 1.0, so that a clone that copied them
  // would show.
  params->SetRenderable(TRUE);
  params->SetThickness(3.0f);
  DefaultRemapDir remap;
  ShapePtr copy(static_cast<EmptyShape*>(shape->Clone(remap)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassID(), EMPTY_SHAPE_CLASS_ID);
  // A fresh shape base: nothing is copied, nothing is shared.
  ASSERT_NE(copy->GetRenderParams(), nullptr);
  EXPECT_NE(copy->GetRenderParams(), params);
  EXPECT_EQ(copy->GetRenderParams()->GetRenderable(), FALSE);
  EXPECT_EQ(copy->GetRenderParams()->GetThickness(), 1.0f);
}

TEST(EmptyShape, PropertyListKeepsTheFirstPropertyOfAnId) {
  ShapePtr shape(new EmptyShape());
  EXPECT_EQ(shape->GetProperty(7), nullptr);

  auto* first = new TestProp(7, 1);
  EXPECT_EQ(shape->SetProperty(7, first), TRUE);
  auto second = std::make_unique<TestProp>(7, 2); // stays ours: not taken
  // TRUE although the list keeps its first entry: the result does not tell whether the property
  // was taken, so a caller must compare GetProperty to learn who holds it.
  EXPECT_EQ(shape->SetProperty(7, second.get()), TRUE);
  EXPECT_EQ(shape->GetProperty(7), first);
  EXPECT_EQ(shape->NumAProps(), 1);

  // A new id is added beside the old one, which raises the count from 1 to 2.
  auto* other = new TestProp(9, 3);
  EXPECT_EQ(shape->SetProperty(9, other), TRUE);
  EXPECT_EQ(shape->GetProperty(9), other);
  EXPECT_EQ(shape->GetProperty(7), first);
  EXPECT_EQ(shape->NumAProps(), 2);
}

} // namespace
