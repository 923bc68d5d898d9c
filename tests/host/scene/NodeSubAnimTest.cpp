// A node's sub-animatables: the seven slots in their order, the float
// controllers that can be assigned to and deleted from them, and the whole
// tree of a node with modifiers and a custom attribute, as a track view (or
// a record walking it) sees it.
#include "SceneFixture.h"
#include "host/support/TestAnimatables.h"
#include "objects/BendModifier.h"
#include "objects/CustAttribContainer.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/IDerivedObject.h"
#include "objects/TaperModifier.h"

#include <functional>

namespace {

using NodeSubAnimTest = SceneTest;

// Each sub-animatable as "name" indented by depth, with the custom
// attributes of an animatable under "[CA]".
std::wstring Tree(Animatable* anim, int depth = 0) {
  std::wstring out;
  // Two spaces for each level, so an entry at depth 2 starts at column 4.
  const std::wstring indent(static_cast<std::size_t>(depth) * 2, L' ');
  // Custom attributes come before the animatable's own sub-animatables, so in the expected text
  // [CA] stands above Parameters.
  if (ICustAttribContainer* cc = anim->GetCustAttribContainer()) {
    out += indent + L"[CA]\n";
    for (int i = 0; i < cc->NumSubs(); ++i) {
      out += indent + L"  " + cc->SubAnimName(i).str() + L"\n";
      // The attribute's name already stands one level below [CA], so what it contains goes one
      // further, at depth + 2.
      out += Tree(cc->SubAnim(i), depth + 2);
    }
  }
  for (int i = 0; i < anim->NumSubs(); ++i) {
    Animatable* sub = anim->SubAnim(i);
    // An empty slot is still listed, marked with " -", and is not descended into.
    out += indent + anim->SubAnimName(i).str() + (sub ? L"" : L" -") + L"\n";
    if (sub) out += Tree(sub, depth + 1);
  }
  return out;
}

TEST_F(NodeSubAnimTest, ANodeShowsItsSlotsAndTakesFloatControllersOnThem) {
  INode* node = MakeNode(L"Crate");
  ASSERT_EQ(node->NumSubs(), 7);
  EXPECT_EQ(node->SubAnim(0), nullptr) << "no visibility controller until one is assigned";
  EXPECT_EQ(node->SubAnim(2), node->GetTMController());
  EXPECT_EQ(node->SubAnim(3), node->GetObjectRef());
  // Slot 1 has no reference behind it, hence the -1; the others map to references in an order of
  // their own.
  const int refs[] = {INode::VIS_REF, -1, INode::TM_REF, INode::OBJ_REF, INode::MTL_REF, INode::IMBM_REF, INode::MBO_REF};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(node->SubNumToRefNum(i), refs[i]) << "sub-animatable " << i;

  NodeWatcher watcher(node);
  auto* vis = new TestControl();
  EXPECT_TRUE(node->CanAssignController(0));
  EXPECT_FALSE(node->CanAssignController(3));
  // Only the assignment to slot 0 is inside the hold. The later changes are made outside it, so
  // the undo at the end takes back exactly this step.
  theHold.Begin();
  ASSERT_TRUE(node->AssignController(vis, 0));
  theHold.Accept(L"Assign");
  EXPECT_EQ(node->GetVisController(), vis);
  EXPECT_EQ(node->SubAnim(0), vis);
  // The last message is looked at, as the assignment may tell the dependents other things before
  // it.
  EXPECT_EQ(watcher.messages.back(), REFMSG_CONTROLREF_CHANGE);

  // This controller can live on the stack because the setter is expected to refuse it, so that no
  // slot keeps a pointer to it.
  TestControl matrix;
  matrix.SetSuperClass(CTRL_MATRIX3_CLASS_ID);
  EXPECT_FALSE(node->SetImageBlurMultController(&matrix)) << "the motion-blur slots take float controllers";
  ASSERT_TRUE(node->SetMotBlurOnOffController(new TestControl()));
  EXPECT_NE(node->SubAnim(6), nullptr);

  EXPECT_TRUE(node->CanDeleteSubAnim(0));
  // Deleting needs both a slot that allows it and something in it: slot 5 is empty, and slot 2 is
  // filled but holds the transform controller, which has to stay.
  EXPECT_FALSE(node->CanDeleteSubAnim(5)) << "nothing there to delete";
  EXPECT_FALSE(node->CanDeleteSubAnim(2));
  node->DeleteSubAnim(6);
  EXPECT_EQ(node->GetMotBlurOnOffController(), nullptr);

  // Goes back past the changes made outside the hold to the assignment of vis, so the visibility
  // slot is empty again.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(node->GetVisController(), nullptr);
}

TEST_F(NodeSubAnimTest, TheTreeOfANodeWithModifiersAndAnAttribute) {
  INode* node = MakeNode(L"Crate");
  // The modifier added last is on top, so Taper is listed before Bend in the tree.
  ASSERT_TRUE(ip->AddModifier(*node, *new BendModifier()));
  ASSERT_TRUE(ip->AddModifier(*node, *new TaperModifier()));
  // With modifiers added, the node refers to a derived object, and the box lies beneath it. The
  // cast would give null without a modifier, so this has to come after AddModifier.
  Object* box = dynamic_cast<IDerivedObject*>(node->GetObjectRef())->GetObjRef();
  // The container must exist before an attribute can be appended. It belongs to the box and not to
  // the node, which is why [CA] appears under the inner Object.
  box->AllocCustAttribContainer();
  box->GetCustAttribContainer()->AppendCustAttrib(new ExtraDataAttrib());
  // Fills the slot, so Visibility is listed without the " -" that the empty material and motion
  // blur slots show.
  node->SetVisController(new TestControl());

  // The blocks show their animatable parameters (no controllers yet).
  EXPECT_EQ(Tree(node), L"Visibility\n"
                        L"Space Warps -\n"
                        L"Transform\n"
                        L"  Position\n"
                        L"  Rotation\n"
                        L"  Scale\n"
                        L"Object\n"
                        L"  Taper\n"
                        L"    Parameters\n"
                        L"      amount -\n"
                        L"      curve -\n"
                        L"  Bend\n"
                        L"    Parameters\n"
                        L"      angle -\n"
                        L"      direction -\n"
                        L"  Object\n"
                        L"    [CA]\n"
                        L"      Extra Data\n"
                        L"        Parameters\n"
                        L"          weight -\n"
                        L"    Parameters\n"
                        L"      width -\n"
                        L"      length -\n"
                        L"      height -\n"
                        L"Material -\n"
                        L"Image Motion Blur Multiplier -\n"
                        L"Object Motion Blur On/Off -\n");
}

} // namespace
