// The position/rotation/scale transform controller: world transforms of
// nodes, setting transforms, keys through the animate mode, its
// sub-controllers and scene files.
#include "anim/AnimateMode.h"
#include "anim/KeyControl.h"
#include "anim/PRSControl.h"
#include "anim/RotationMath.h"
#include "host/params/ParamFixture.h"
#include "objects/BoxObject.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kQuarter = std::numbers::pi_v<float> / 2;

::testing::AssertionResult Near(const Point3& a, const Point3& b) {
  if ((a - b).Length() < 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class PRSControlTest : public ParamFixture {
protected:
  // A node with a PRS at position p, rotation rot, scale s.
  INode* MakeNode(const MCHAR* name, const Point3& p, const Quat& rot, const Point3& s) {
    INode* node = ip->CreateObjectNode(new BoxObject());
    node->SetName(name);
    auto* prs = new PRSControl();
    Point3 pos = p;
    Quat q = rot;
    ScaleValue sv(s);
    prs->GetPositionController()->SetValue(0, &pos);
    prs->GetRotationController()->SetValue(0, &q);
    prs->GetScaleController()->SetValue(0, &sv);
    node->SetTMController(prs);
    return node;
  }
};

TEST_F(PRSControlTest, TheWorldTransformIsScaleRotationTranslationTimesTheParent) {
  INode* parent = MakeNode(L"Parent", Point3(10.0f, 0.0f, 0.0f), Quat::FromAngleAxis(kQuarter, Point3::ZAxis),
                           Point3(1.0f, 1.0f, 1.0f));
  INode* child = MakeNode(L"Child", Point3(1.0f, 0.0f, 0.0f), Quat(), Point3(2.0f, 2.0f, 2.0f));
  parent->AttachChild(child, 0);

  const Matrix3 world = child->GetNodeTM(0);
  // The child's origin: (1, 0, 0) turned a quarter about Z by the parent,
  // then moved by the parent's (10, 0, 0).
  EXPECT_TRUE(Near(world.GetTrans(), Point3(10.0f, 1.0f, 0.0f)));
  // Its x axis: scaled by 2, then turned onto y.
  EXPECT_TRUE(Near(world.GetRow(0), Point3(0.0f, 2.0f, 0.0f)));

  // Setting the world transform takes it apart into the three parts.
  const Matrix3 target = ComposeMatrix(Point3(3.0f, 4.0f, 5.0f), Quat::FromAngleAxis(0.3f, Point3(1.0f, 1.0f, 0.0f)),
                                       Point3(1.0f, 2.0f, 3.0f));
  child->SetNodeTM(0, target);
  const Matrix3 back = child->GetNodeTM(0);
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(Near(back.GetRow(r), target.GetRow(r))) << "row " << r;
}

TEST_F(PRSControlTest, AnimatingATransformKeysEachPart) {
  INode* node = MakeNode(L"Moving", Point3(), Quat(), Point3(1.0f, 1.0f, 1.0f));
  auto* prs = static_cast<PRSControl*>(node->GetTMController());
  theHold.Begin();
  AnimateOn();
  node->SetNodeTM(100, TransMatrix(Point3(0.0f, 0.0f, 8.0f)));
  AnimateOff();
  theHold.Accept(L"Move");
  auto* pos = static_cast<Point3KeyControl*>(prs->GetPositionController());
  EXPECT_EQ(pos->NumKeys(), 2);
  EXPECT_TRUE(Near(node->GetNodeTM(50).GetTrans(), Point3(0.0f, 0.0f, 4.0f)));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(pos->NumKeys(), 0);
  EXPECT_TRUE(Near(node->GetNodeTM(100).GetTrans(), Point3()));
}

TEST_F(PRSControlTest, SubControllersAreTakenOnlyOfTheirOwnKind) {
  PRSControl prs;
  EXPECT_EQ(prs.ClassID(), Class_ID(0x2005, 0));
  EXPECT_EQ(prs.SuperClassID(), CTRL_MATRIX3_CLASS_ID);
  EXPECT_FALSE(prs.IsLeaf());
  EXPECT_TRUE(prs.IsReplaceable());
  EXPECT_EQ(prs.NumSubs(), 3);
  EXPECT_EQ(prs.SubAnimName(1), L"Rotation");
  EXPECT_EQ(prs.SubNumToRefNum(2), 2);
  Control* rotation = NewLinearRotation();
  EXPECT_FALSE(prs.SetPositionController(rotation));
  EXPECT_FALSE(prs.AssignController(rotation, 2));
  EXPECT_TRUE(prs.AssignController(rotation, 1));
  EXPECT_EQ(prs.GetRotationController(), rotation);
  EXPECT_EQ(prs.SubAnim(1), rotation);
}

TEST_F(PRSControlTest, APartSlotHoldingAnotherKindIsNoPart) {
  // A scene file may store any target in a part's slot, as this raw store
  // does: a transform there would write a matrix into the position.
  PRSControl prs;
  ASSERT_EQ(prs.ReplaceReference(0, new PRSControl()), REF_SUCCEED);
  EXPECT_EQ(prs.GetPositionController(), nullptr);
  Matrix3 tm;
  Interval valid = FOREVER;
  prs.GetValue(0, &tm, valid, CTRL_ABSOLUTE);
  EXPECT_TRUE(Near(tm.GetTrans(), Point3(0.0f, 0.0f, 0.0f)));
}

TEST_F(PRSControlTest, KeyedTransformsComeBackFromASceneFile) {
  INode* node = MakeNode(L"Saved", Point3(1.0f, 2.0f, 3.0f), Quat::FromAngleAxis(kQuarter, Point3::XAxis),
                         Point3(1.0f, 3.0f, 1.0f));
  AnimateOn();
  Point3 p(5.0f, 2.0f, 3.0f);
  node->GetTMController()->GetPositionController()->SetValue(200, &p);
  AnimateOff();
  const Matrix3 before = node->GetNodeTM(100);
  const std::wstring file = File(L"prs.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());
  INode* loaded = ip->GetINodeByName(L"Saved");
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(dynamic_cast<PRSControl*>(loaded->GetTMController()), nullptr);
  const Matrix3 after = loaded->GetNodeTM(100);
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(Near(after.GetRow(r), before.GetRow(r))) << "row " << r;
}

} // namespace
