// World transforms through the node tree: a node's world transform is its
// controller's local transform times its parent's world transform, and
// re-parenting keeps either the world or the local transform.
#include "SceneFixture.h"

#include "anim/MatrixControl.h"

namespace {

// Builds small node trees under the scene root and compares world transforms, read through
// GetNodeTM, with local ones, read straight from the transform controller by LocalOf. The tests
// then cover re-parenting, a controller with a fixed value, refused links and undo. Matrices apply
// left to right, so a child's world is its local times its parent's world. All reads and writes
// are at time 0.
Matrix3 LocalOf(INode* node) {
  Matrix3 local;
  Interval valid = FOREVER;
  node->GetTMController()->GetValue(0, &local, valid, CTRL_ABSOLUTE);
  return local;
}

TEST_F(SceneTest, WorldTransformIsLocalTimesParentWorld) {
  INode* parent = MakeNode(L"Parent");
  INode* child = MakeNode(L"Child");
  // The rotation comes first and the offset second. With a rotation in the parent, multiplying in
  // the wrong order gives a different result, which two plain offsets would not reveal.
  const Matrix3 parentWorld = RotateZMatrix(0.75f) * Offset(10, 0, 0);
  parent->SetNodeTM(0, parentWorld);
  Matrix3 local = Offset(0, 5, 0);
  child->GetTMController()->SetValue(0, &local);

  // FALSE keeps the local transform. The default would rewrite it to hold the child's world still,
  // and the next checks would fail.
  parent->AttachChild(child, FALSE);
  EXPECT_EQ(child->GetParentNode(), parent);
  EXPECT_TRUE(Near(LocalOf(child), local));
  EXPECT_TRUE(Near(child->GetNodeTM(0), local * parentWorld));
  // Rotating the parent carries the child along.
  parent->SetNodeTM(0, Offset(0, 0, 3));
  // The new parent transform replaces the rotation too, so the offsets simply add: (0, 5, 0) + (0,
  // 0, 3) = (0, 5, 3).
  EXPECT_TRUE(Near(child->GetNodeTM(0), Offset(0, 5, 3)));

  // Setting the child's world transform stores the matching local one.
  child->SetNodeTM(0, Offset(1, 1, 1));
  // With the parent at (0, 0, 3), a world of (1, 1, 1) needs the local (1, 1, 1 - 3) = (1, 1, -2).
  EXPECT_TRUE(Near(LocalOf(child), Offset(1, 1, -2)));
  EXPECT_TRUE(Near(Root()->GetNodeTM(0), Matrix3()));
}

TEST_F(SceneTest, ReparentingKeepsTheWorldOrTheLocalTransform) {
  INode* first = MakeNode(L"First");
  INode* second = MakeNode(L"Second");
  INode* child = MakeNode(L"Child");
  first->SetNodeTM(0, Offset(10, 0, 0));
  second->SetNodeTM(0, RotateZMatrix(1.0f) * Offset(0, -4, 2));
  child->SetNodeTM(0, Offset(3, 3, 3));

  first->AttachChild(child); // keeps the world transform
  EXPECT_TRUE(Near(child->GetNodeTM(0), Offset(3, 3, 3)));
  // The parent sits at x = 10, so staying at world x = 3 takes a local x of 3 - 10 = -7.
  EXPECT_TRUE(Near(LocalOf(child), Offset(-7, 3, 3)));

  second->AttachChild(child, FALSE); // keeps the local transform
  EXPECT_TRUE(Near(LocalOf(child), Offset(-7, 3, 3)));
  EXPECT_TRUE(Near(child->GetNodeTM(0), Offset(-7, 3, 3) * second->GetNodeTM(0)));

  // Copied before the detach, because afterwards GetNodeTM works from the new parent.
  const Matrix3 world = child->GetNodeTM(0);
  child->Detach(0);
  EXPECT_EQ(child->GetParentNode(), Root());
  EXPECT_TRUE(Near(child->GetNodeTM(0), world));
  EXPECT_EQ(Root()->NumberOfChildren(), 3);
  EXPECT_EQ(first->NumberOfChildren(), 0);
  EXPECT_EQ(second->NumberOfChildren(), 0);
}

TEST_F(SceneTest, ControllerThatKeepsItsLocalTransformFollowsNewParents) {
  const Matrix3 m = RotateZMatrix(0.3f) * Offset(1, 2, 3);
  INode* parent = MakeNode(L"Parent");
  INode* other = MakeNode(L"Other");
  INode* node = MakeNode(L"Node");
  parent->SetNodeTM(0, Offset(0, 10, 0));
  other->SetNodeTM(0, RotateZMatrix(2.0f) * Offset(5, 0, 0));
  ASSERT_TRUE(node->SetTMController(new FixedControl(m)));

  parent->AttachChild(node);
  // AttachChild asks by default to keep the world transform, yet the fixed controller holds on to
  // m, so the world changes with the parent.
  EXPECT_TRUE(Near(node->GetNodeTM(0), m * parent->GetNodeTM(0)));
  other->AttachChild(node); // the controller answers the change of parents itself
  EXPECT_TRUE(Near(node->GetNodeTM(0), m * other->GetNodeTM(0)));
  // Its value never changes, so setting a world transform does nothing.
  node->SetNodeTM(0, Matrix3());
  EXPECT_TRUE(Near(node->GetNodeTM(0), m * other->GetNodeTM(0)));
}

TEST_F(SceneTest, LinksThatWouldMakeACycleAreRefused) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  INode* c = MakeNode(L"C");
  a->AttachChild(b);
  b->AttachChild(c);
  // Drops what the setup links sent, so the empty check below speaks only for the four calls that
  // follow.
  broadcasts.clear();

  // A holds B and B holds C, so putting A under C would close the loop. The next two calls try a
  // node under itself and the root under its own descendant.
  c->AttachChild(a);
  a->AttachChild(a);
  b->AttachChild(Root());
  b->AttachChild(c); // already its child: nothing changes
  EXPECT_EQ(a->GetParentNode(), Root());
  EXPECT_EQ(c->GetParentNode(), b);
  EXPECT_EQ(b->NumberOfChildren(), 1);
  EXPECT_TRUE(broadcasts.empty());

  c->Detach(0);
  // A real unlink sends exactly one notification, which also shows that the earlier silence was
  // not a deaf listener.
  ASSERT_EQ(Codes(), std::vector<int>{NOTIFY_NODE_LINKED});
  EXPECT_EQ(broadcasts[0].param, c);
}

TEST_F(SceneTest, RelinkingAndTransformEditsUndo) {
  INode* parent = MakeNode(L"Parent");
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  parent->SetNodeTM(0, Offset(5, 0, 0));

  theHold.Begin();
  parent->AttachChild(b);
  a->SetNodeTM(0, Offset(0, 0, 9));
  theHold.Accept(L"Link");

  ASSERT_TRUE(theHold.Undo());
  // The hold covered both the link and the move of A, so one undo takes back both.
  EXPECT_EQ(b->GetParentNode(), Root());
  // Back at its place among the top-level nodes, after A.
  EXPECT_EQ(Root()->GetChildNode(2), b);
  EXPECT_TRUE(Near(b->GetNodeTM(0), Matrix3()));
  EXPECT_TRUE(Near(a->GetNodeTM(0), Matrix3()));

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(b->GetParentNode(), parent);
  // Keeping B's world under a parent at x = 5 gave it a local x of -5. Redo must restore that
  // along with the link, or B would land at x = 5.
  EXPECT_TRUE(Near(b->GetNodeTM(0), Matrix3()));
  EXPECT_TRUE(Near(a->GetNodeTM(0), Offset(0, 0, 9)));
}

TEST_F(SceneTest, ControllerAndObjectReferencesSwapWithUndo) {
  INode* node = MakeNode(L"Node");
  Control* first = node->GetTMController();
  Object* box = node->GetObjectRef();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(node->SubAnim(2), first);
  EXPECT_EQ(node->SubAnim(3), box);

  theHold.Begin();
  auto* next = new MatrixControl(Offset(1, 2, 3));
  ASSERT_TRUE(node->SetTMController(next));
  node->SetObjectRef(nullptr);
  theHold.Accept(L"Swap");
  EXPECT_EQ(node->GetTMController(), next);
  EXPECT_EQ(node->GetObjectRef(), nullptr);
  EXPECT_TRUE(Near(node->GetNodeTM(0), Offset(1, 2, 3)));
  // A null controller is refused, while a null object reference was accepted above. The undo that
  // follows still reverses the accepted swap.
  EXPECT_FALSE(node->SetTMController(nullptr));

  ASSERT_TRUE(theHold.Undo());
  // The same pointers come back, not copies, so the undo record has to keep the replaced
  // controller and object alive.
  EXPECT_EQ(node->GetTMController(), first);
  EXPECT_EQ(node->GetObjectRef(), box);
}

} // namespace
