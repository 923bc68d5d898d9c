// The host's data-driven classes, row by row: each is found by name in the
// class directory, is made with its parameter block (or without one for a
// file being read), names its parameters as scripts do, and copies with its
// values. Then the circle's geometry, and the Particle Flow stand-in: a test
// action found through its stack, an event copied with its action nodes.
#include "ObjectSceneFixture.h"
#include "objects/CircleShape.h"
#include "objects/IDerivedObject.h"
#include "plugins/ClassDirectory.h"
#include "plugins/PFActionList.h"
#include "plugins/PFSystem.h"
#include "plugins/ParticleFlow.h"

#include <cmath>
#include <numbers>

namespace {

// What one class must answer: its name in the directory, its two ids, and its parameters' script
// names in the order of the block.
struct ClassRow {
  const wchar_t* name;
  SClass_ID sclass;
  Class_ID cid;
  std::vector<std::wstring> params;
};

class DataDrivenClass : public ::testing::TestWithParam<ClassRow> {};

TEST_P(DataDrivenClass, IsMadeWithItsBlockAndCopiesIt) {
  const ClassRow& row = GetParam();
  ClassDesc* cd = GetClassDirectory().FindClassByName(row.name);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->SuperClassID(), row.sclass);
  EXPECT_EQ(cd->ClassID(), row.cid);
  EXPECT_EQ(cd->IsPublic(), 1);

  auto* obj = static_cast<ReferenceTarget*>(static_cast<Animatable*>(cd->Create(FALSE)));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->SuperClassID(), row.sclass);
  EXPECT_EQ(obj->ClassID(), row.cid);
  ASSERT_EQ(obj->NumParamBlocks(), 1);
  IParamBlock2* pb = obj->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(obj->GetParamBlockByID(pb->ID()), pb);
  // The block is looked for as the last sub-anim because a class may have others before it, as the
  // circle has its rendering parameters.
  EXPECT_EQ(obj->SubAnim(obj->NumSubs() - 1), pb);
  EXPECT_EQ(obj->SubAnimName(obj->NumSubs() - 1), MSTR(L"Parameters"));
  // Sub-anim numbers and reference numbers need not agree, so the number is converted before the
  // reference is read.
  EXPECT_EQ(obj->GetReference(obj->SubNumToRefNum(obj->NumSubs() - 1)), pb);
  std::vector<std::wstring> names;
  for (int i = 0; i < pb->NumParams(); ++i) names.push_back(pb->GetParamDef(pb->IndextoID(i)).int_name.str());
  // Whole vectors are compared, so a missing, extra, renamed or reordered parameter fails.
  EXPECT_EQ(names, row.params);

  // A copy has its own block with the same values.
  const ParamID first = pb->IndextoID(0);
  // The value is set only when the first parameter is a float. The copy is then compared on a
  // value written here, not on one that a newly made block would have anyway.
  if (BaseParamType(pb->GetParameterType(first)) == TYPE_FLOAT) pb->SetValue(first, 0, 0.75f);
  DefaultRemapDir remap;
  ReferenceTarget* copy = obj->Clone(remap);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassID(), row.cid);
  ASSERT_NE(copy->GetParamBlock(0), nullptr);
  // The copy must own another block; a shared one would pass the value check and let edits of one
  // object change the other.
  EXPECT_NE(copy->GetParamBlock(0), pb);
  EXPECT_EQ(copy->GetParamBlock(0)->GetFloat(first), pb->GetFloat(first));

  auto* loading = static_cast<Animatable*>(cd->Create(TRUE));
  EXPECT_EQ(loading->GetParamBlock(0), nullptr) << "a file being read brings the block";
  loading->DeleteThis();
  copy->MaybeAutoDelete();
  obj->MaybeAutoDelete();
}

// Each row runs as a test of its own, so a class that fails does not hide the others. A new
// data-driven class is covered by adding its row here.
INSTANTIATE_TEST_SUITE_P(
    HostClasses, DataDrivenClass,
    ::testing::Values(ClassRow{L"Box", GEOMOBJECT_CLASS_ID, Class_ID(0x48535402, 1), {L"width", L"length", L"height"}},
                      ClassRow{L"Sphere", GEOMOBJECT_CLASS_ID, Class_ID(0x48535450, 1), {L"radius", L"segs", L"hemisphere"}},
                      ClassRow{L"Cylinder", GEOMOBJECT_CLASS_ID, Class_ID(0x48535451, 1),
                               {L"radius", L"height", L"heightsegs", L"sides"}},
                      ClassRow{L"Circle", SHAPE_CLASS_ID, Class_ID(0x48535452, 1), {L"radius"}},
                      ClassRow{L"Point", HELPER_CLASS_ID, Class_ID(0x2013, 0), {L"size", L"cross", L"box"}},
                      ClassRow{L"Bend", OSM_CLASS_ID, Class_ID(0x48535454, 1), {L"angle", L"direction", L"axis"}},
                      ClassRow{L"Taper", OSM_CLASS_ID, Class_ID(0x48535455, 1), {L"amount", L"curve", L"primaryAxis"}},
                      ClassRow{L"Extra Data", CUST_ATTRIB_CLASS_ID, Class_ID(0x48535456, 1), {L"weight", L"notes"}}));

TEST(CircleShape, IsOneClosedCurveOfFourQuarters) {
  CircleShape circle;
  circle.GetParamBlock(0)->SetValue(CircleShape::kRadius, 0, 2.0f);
  EXPECT_EQ(circle.GetReference(1), circle.GetParamBlock(0)) << "after the rendering parameters";
  EXPECT_EQ(circle.NumberOfCurves(0), 1);
  EXPECT_TRUE(circle.CurveClosed(0, 0));
  EXPECT_EQ(circle.NumberOfPieces(0, 0), 4);
  // With radius 2 the length is 2 * pi * 2, or 4 * pi.
  EXPECT_NEAR(circle.LengthOfCurve(0, 0), 4.0f * std::numbers::pi_v<float>, 1e-4f);
  // A quarter of the way round is 90 degrees, which at radius 2 is the point (0, 2).
  const Point3 quarter = circle.InterpCurve3D(0, 0, 0.25f);
  EXPECT_NEAR(quarter.x, 0.0f, 1e-5f);
  EXPECT_NEAR(quarter.y, 2.0f, 1e-5f);
  // Piece 1 is the second quarter, from 90 to 180 degrees. Its middle is at 135 degrees, where x
  // is 2 * cos(135), or minus the root of 2.
  const Point3 midPiece = circle.InterpPiece3D(0, 0, 1, 0.5f);
  EXPECT_NEAR(midPiece.x, -std::sqrt(2.0f), 1e-5f);
  BezierShape bezier;
  circle.MakeBezier(0, bezier);
  ASSERT_EQ(bezier.SplineCount(), 1);
  // The spline is closed, so four pieces need four knots; the first is not repeated at the end.
  EXPECT_EQ(bezier.splines[0].knots.Count(), 4);
  PolyShape poly;
  circle.MakePolyShape(0, poly, 1);
  ASSERT_EQ(poly.NumLines(), 1);
  // One step puts one point inside each piece: 4 knots and 4 points between them make 8, with no
  // second copy of the start.
  EXPECT_EQ(poly.lines[0].pts.Count(), 8);
  // The only curve lies inside no other, so its parent is -1.
  EXPECT_EQ(circle.OrganizeCurves(0).parents, Tab<int>({-1}));
}

using ParticleFlowStandIn = ObjectSceneTest;

TEST_F(ParticleFlowStandIn, ATestActionNodeIsATestThroughItsStack) {
  auto* action = new PFTestAction();
  INode* testNode = MakeNode(L"Test 01", action);
  INode* boxNode = MakeNode(L"Box", static_cast<Object*>(static_cast<Animatable*>(
                                             GetClassDirectory().FindClassByName(L"Box")->Create(FALSE))));
  // With no derived object in between, the object found is the action itself.
  EXPECT_EQ(GetPFObject(action), action);
  EXPECT_NE(GetPFObject(action)->GetInterface(PFTEST_INTERFACE), nullptr);
  EXPECT_EQ(action->GetInterface(PFTEST_INTERFACE)->GetID(), PFTEST_INTERFACE);
  EXPECT_TRUE(IPFActionList::IsTest(testNode));
  EXPECT_FALSE(IPFActionList::IsTest(boxNode));
  EXPECT_FALSE(IPFActionList::IsTest(nullptr));
  EXPECT_EQ(action->SuperClassID(), HELPER_CLASS_ID);

  // Through a derived object too, and kept in a scene file.
  IDerivedObject* dobj = CreateDerivedObject(action);
  // The node now holds the derived object, so IsTest has to look beneath it to reach the action.
  testNode->SetObjectRef(dobj);
  EXPECT_TRUE(IPFActionList::IsTest(testNode));
  SaveAndReload();
  // The node is looked up by name because reloading replaced the scene that testNode belonged to.
  EXPECT_TRUE(IPFActionList::IsTest(ip->GetINodeByName(L"Test 01")));
}

// An event copied together with one of its action nodes lists that node's
// copy, never the original's node; an action node left out of the copy
// stays shared. Each position keeps its switch.
TEST_F(ParticleFlowStandIn, ACopiedEventListsTheCopiesOfTheActionNodesCopiedWithIt) {
  auto* event = new PFActionList();
  INode* eventNode = MakeNode(L"Event", event);
  INode* kill = MakeNode(L"Kill", new PFAction());
  INode* shared = MakeNode(L"Shared", new PFAction());
  auto* actions = static_cast<IPFActionList*>(event->GetInterface(PFACTIONLIST_INTERFACE));
  ASSERT_TRUE(actions->AppendAction(kill));
  ASSERT_TRUE(actions->AppendAction(shared));
  // Turning off only position 0 makes the two switches differ, so a copy that lost or swapped them
  // would show.
  ASSERT_TRUE(actions->ActivateAction(0, false));

  // Only the event and the Kill node are copied. The Shared node is left out on purpose, to see
  // what becomes of an entry without a copy.
  INodeTab nodes;
  nodes.Append(eventNode);
  nodes.Append(kill);
  INodeTab sources, copies;
  ASSERT_TRUE(ip->CloneNodes(nodes, Point3(0.0f, 0.0f, 0.0f), false, NODE_COPY, &sources, &copies));
  ASSERT_EQ(copies.Count(), 2);
  // Copies are matched to sources by index: the copy of a node is at the place where the node is
  // in sources. Finding that place first spares the test from relying on the order CloneNodes
  // works in.
  INode* eventCopy = copies[sources.Find(eventNode)];
  INode* killCopy = copies[sources.Find(kill)];
  auto* copied = static_cast<IPFActionList*>(
      GetPFObject(eventCopy->GetObjectRef())->GetInterface(PFACTIONLIST_INTERFACE));
  ASSERT_EQ(copied->NumActions(), 2);
  // Entry 0 was remapped to the new Kill node, while entry 1 still names the one Shared node in
  // the scene.
  EXPECT_EQ(copied->GetAction(0), killCopy);
  EXPECT_EQ(copied->GetAction(1), shared);
  EXPECT_FALSE(copied->IsActionActive(0));
  EXPECT_TRUE(copied->IsActionActive(1));
  EXPECT_EQ(actions->GetAction(0), kill) << "the original's list is its own";
}

} // namespace
