// The shape base: its rendering parameters as reference 0 and sub-animatable
// 0, what they decide for the shape, and their life with the shape.
#include "ChunkRoundTrip.h"
#include "objects/ShapeObject.h"
#include "objects/ShapeRenderParams.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

namespace {

// A shape of no curves that records the messages it gets.
class TestShape : public ShapeObject {
public:
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Shape"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
    // Only change messages are kept, with their sender, so replacing or deleting a reference does
    // not disturb the count of value changes.
    if (message == REFMSG_CHANGE) changedBy.push_back(hTarget);
    return REF_SUCCEED;
  }

  int NumberOfVertices(TimeValue, int) override { return 0; }
  int NumberOfCurves(TimeValue) override { return 0; }
  BOOL CurveClosed(TimeValue, int) override { return FALSE; }
  Point3 InterpCurve3D(TimeValue, int, float, int) override { return {}; }
  // There is no curve to take a direction from. The X axis has unit length, where a zero vector
  // could not be normalized.
  Point3 TangentCurve3D(TimeValue, int, float, int) override { return Point3::XAxis; }
  float LengthOfCurve(TimeValue, int) override { return 0.0f; }
  int NumberOfPieces(TimeValue, int) override { return 0; }
  Point3 InterpPiece3D(TimeValue, int, int, float, int) override { return {}; }
  Point3 TangentPiece3D(TimeValue, int, int, float, int) override { return Point3::XAxis; }
  MtlID GetMatID(TimeValue, int, int) override { return 0; }
  BOOL CanMakeBezier() override { return FALSE; }
  void MakeBezier(TimeValue, BezierShape&) override {}
  void MakePolyShape(TimeValue, PolyShape&, int, BOOL) override {}
  ShapeHierarchy& OrganizeCurves(TimeValue, ShapeHierarchy* hier) override {
    // The result is a reference, so it must outlive the call and is kept in a member. It is
    // started anew on each call, and a caller that passes its own hierarchy, which may be null,
    // gets the same content there.
    hierarchy_.New();
    if (hier) *hier = hierarchy_;
    return hierarchy_;
  }

  std::vector<RefTargetHandle> changedBy;

private:
  ShapeHierarchy hierarchy_;
};

class ShapeObjectTest : public ::testing::Test {
protected:
  // Undo records could outlive the objects a test made and deleted, so none are left for the next
  // test.
  void TearDown() override { theHold.ClearUndoBuffer(); }
};

TEST_F(ShapeObjectTest, RenderingParametersAreReferenceAndSubAnimZero) {
  auto* shape = new TestShape();
  EXPECT_EQ(shape->SuperClassID(), SHAPE_CLASS_ID);
  // The single slot is asserted first because everything below addresses it as index 0.
  ASSERT_EQ(shape->NumRefs(), 1);
  ASSERT_EQ(shape->NumSubs(), 1);
  ShapeRenderParams* params = shape->GetRenderParams();
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(shape->GetReference(0), params);
  EXPECT_EQ(shape->SubAnim(0), params);
  EXPECT_EQ(shape->SubNumToRefNum(0), 0);
  EXPECT_EQ(shape->SubAnimName(0), MSTR(L"Rendering"));
  // Index 1 is the first one outside. Both lookups answer null and the mapping answers -1, so
  // callers can probe an index without checking the count.
  EXPECT_EQ(shape->GetReference(1), nullptr);
  EXPECT_EQ(shape->SubAnim(1), nullptr);
  EXPECT_EQ(shape->SubNumToRefNum(1), -1);
  // The parameters know the shape as their dependent.
  EXPECT_EQ(params->Dependents(), std::vector<ReferenceMaker*>{shape});

  // Deleting the shape frees the parameters nothing else holds.
  const AnimHandle paramsHandle = Animatable::GetHandleByAnim(params);
  // After this call both pointers dangle. The handle was taken beforehand because it can still be
  // looked up once the object is gone.
  shape->DeleteThis();
  EXPECT_EQ(Animatable::GetAnimByHandle(paramsHandle), nullptr);
}

TEST_F(ShapeObjectTest, ParametersDecideRenderingAndTextureCoordinates) {
  auto* shape = new TestShape();
  ShapeRenderParams* params = shape->GetRenderParams();
  EXPECT_EQ(shape->IsRenderable(), 0);
  EXPECT_FALSE(shape->HasUVW());

  params->SetRenderable(TRUE);
  EXPECT_EQ(shape->IsRenderable(), 1);
  // The setter is called on the shape but the value lives in the parameters, which is why both are
  // asked afterwards. The setter without a channel means channel 1, as the answers for channels 1
  // and 2 show.
  shape->SetGenUVW(TRUE);
  EXPECT_TRUE(params->GetGenUVW());
  EXPECT_TRUE(shape->HasUVW());
  EXPECT_TRUE(shape->HasUVW(1));
  EXPECT_FALSE(shape->HasUVW(2));
  shape->SetGenUVW(2, FALSE); // another channel leaves the default one alone
  EXPECT_TRUE(shape->HasUVW());

  // Each change of a value reached the shape through its reference.
  EXPECT_EQ(shape->changedBy, (std::vector<RefTargetHandle>{params, params}));
  // Setting the value already held sends nothing, so the count stays at the two entries made by
  // the first SetRenderable and by SetGenUVW.
  params->SetRenderable(TRUE);
  EXPECT_EQ(shape->changedBy.size(), 2u);

  // Replacing the parameters drops the old ones.
  const AnimHandle oldHandle = Animatable::GetHandleByAnim(params);
  auto* fresh = new ShapeRenderParams();
  // The shape held the only reference to the old parameters, so they are freed here and params
  // must not be used again.
  ASSERT_EQ(shape->ReplaceReference(0, fresh), REF_SUCCEED);
  EXPECT_EQ(shape->GetRenderParams(), fresh);
  EXPECT_EQ(Animatable::GetAnimByHandle(oldHandle), nullptr);
  // New parameters start with rendering off. A shape that remembered the earlier answer instead of
  // asking its current parameters would still say 1.
  EXPECT_EQ(shape->IsRenderable(), 0);
  shape->DeleteThis();
}

TEST_F(ShapeObjectTest, ParametersSurviveSaveLoadAndClone) {
  ShapeRenderParams saved;
  saved.SetRenderable(TRUE);
  saved.SetThickness(2.5f);
  saved.SetSides(5);
  saved.SetGenUVW(TRUE);

  ShapeRenderParams loaded;
  ASSERT_EQ(LoadChunks(loaded, SaveChunks(saved)), IO_OK);
  EXPECT_TRUE(loaded.GetRenderable());
  // 2.5 has an exact binary form, so plain equality is enough for a value that is stored and read
  // back.
  EXPECT_EQ(loaded.GetThickness(), 2.5f);
  EXPECT_EQ(loaded.GetSides(), 5);
  EXPECT_TRUE(loaded.GetGenUVW());

  DefaultRemapDir remap;
  auto* clone = static_cast<ShapeRenderParams*>(saved.Clone(remap));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetThickness(), 2.5f);
  EXPECT_EQ(clone->GetSides(), 5);
  // Nothing references the clone, so the test has to delete it, while the other parameters live on
  // the stack.
  clone->DeleteThis();

  ShapeRenderParams truncated;
  // Two bytes are too few for this chunk's value, and the load must report that instead of going
  // on with part of it.
  EXPECT_EQ(LoadChunks(truncated, OneChunk(0x0120, {1, 0})), IO_ERROR);
}

TEST_F(ShapeObjectTest, ParametersAreARegisteredClass) {
  ClassDesc* cd = GetClassDirectory().FindClass(REF_TARGET_CLASS_ID, SHAPE_RENDER_PARAMS_CLASS_ID);
  ASSERT_NE(cd, nullptr);
  auto* made = static_cast<ShapeRenderParams*>(cd->Create(TRUE));
  ASSERT_NE(made, nullptr);
  // The class found under this id has to make objects that report the same id, or a lookup by a
  // saved object's id would create something else.
  EXPECT_EQ(made->ClassID(), SHAPE_RENDER_PARAMS_CLASS_ID);
  made->DeleteThis();
}

} // namespace
