// The material editors: the compact editor's slots keep what they show alive
// and follow replacements; the node-view editor's views hold nodes at
// positions, reached through the published functions plug-ins call; the
// reference-target container keeps its items. Both editors let go of
// everything when the scene is replaced.
#include "MtlFixture.h"

#include "mtl/MtlEditorSlots.h"
#include "mtl/NodeViewEditor.h"
#include "mtl/StdMtl.h"
#include "notify/Notify.h"
#include "plugins/CreateInstance.h"
#include "refs/RefTargContainer.h"
#include "script/CoreInterfaces.h"

namespace {

StdMtl* Named(const MCHAR* name) {
  auto* mtl = new StdMtl();
  mtl->SetName(name);
  return mtl;
}

class MaterialEditors : public MtlTest {
protected:
  void TearDown() override {
    for (int i = 0; i < NUM_MTL_EDITOR_SLOTS; ++i) ip->PutMtlToMtlEditor(nullptr, i);
    while (editor->GetNumViews() > 0) editor->DeleteView(0);
    MtlTest::TearDown();
  }

  static FPValue Call(FPInterface* fpi, FunctionID fid, FPParams params = {}) {
    FPValue result;
    EXPECT_EQ(fpi->Invoke(fid, result, &params), FPS_OK) << "function " << fid;
    return result;
  }
  static FPValue Ref(ReferenceTarget* t) {
    FPValue v;
    v.LoadRefTarg(t);
    return v;
  }
  static FPValue Pos(float x, float y) {
    FPValue v;
    v.LoadPoint3(Point3(x, y, 0.0f));
    return v;
  }

  NodeViewEditor* editor = NodeViewEditor::GetInstance();
};

TEST_F(MaterialEditors, SlotsKeepTheirMaterialsFollowReplacementsAndEmptyOnDeletion) {
  StdMtl* shown = Named(L"Shown");
  const AnimHandle shownHandle = H(shown);
  ip->PutMtlToMtlEditor(shown, 3);
  ip->PutMtlToMtlEditor(Named(L"Ignored"), NUM_MTL_EDITOR_SLOTS);
  EXPECT_EQ(ip->GetMtlSlot(3), shown);
  EXPECT_EQ(ip->GetMtlSlot(-1), nullptr);
  EXPECT_EQ(ip->GetMtlSlot(NUM_MTL_EDITOR_SLOTS), nullptr);

  // A replacement moves the slot along; the old material, held by nothing
  // real any more, goes.
  StdMtl* next = Named(L"Next");
  next->TransferReferences(shown, TRUE);
  EXPECT_EQ(ip->GetMtlSlot(3), next);
  EXPECT_FALSE(Alive(shownHandle));

  // Assigned to a node too, then deleted: the slot empties.
  INode* node = MakeNode(L"Box001");
  node->SetMtl(next);
  ip->PutMtlToMtlEditor(nullptr, 3);
  ip->PutMtlToMtlEditor(next, 5);
  next->DeleteThis();
  EXPECT_EQ(ip->GetMtlSlot(5), nullptr);
  EXPECT_EQ(node->GetMtl(), nullptr);

  ip->PutMtlToMtlEditor(Named(L"Before reset"), 0);
  BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
  EXPECT_EQ(ip->GetMtlSlot(0), nullptr);
}

TEST_F(MaterialEditors, ViewsHoldNodesAtPositionsThroughTheirPublishedFunctions) {
  FPInterface* sme = GetCOREInterface(NODEVIEWEDITOR_INTERFACE);
  ASSERT_EQ(sme, editor);
  editor->CreateView();
  EXPECT_EQ(Call(sme, NodeViewEditor::kGetNumViews).i, 1);
  FPInterface* view = Call(sme, NodeViewEditor::kGetView, {FPValue(TYPE_INT, 0)}).fpi;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetID(), NODEVIEW_INTERFACE);
  EXPECT_EQ(Call(sme, NodeViewEditor::kGetView, {FPValue(TYPE_INT, 1)}).fpi, nullptr);

  StdMtl* a = Named(L"A");
  StdMtl* b = Named(L"B");
  const AnimHandle aHandle = H(a);
  FPInterface* nodeA = Call(view, NodeView::kCreateNode, {Ref(a), Pos(10.0f, -20.0f)}).fpi;
  FPInterface* nodeB = Call(view, NodeView::kCreateNode, {Ref(b), Pos(5.0f, 5.0f)}).fpi;
  ASSERT_NE(nodeA, nullptr);
  EXPECT_EQ(Call(view, NodeView::kCreateNode, {Ref(nullptr), Pos(0.0f, 0.0f)}).fpi, nullptr);
  EXPECT_EQ(Call(view, NodeView::kGetNumNodes).i, 2);
  EXPECT_EQ(Call(view, NodeView::kGetNodeByRef, {Ref(b)}).fpi, nodeB);
  EXPECT_EQ(Call(nodeA, NodeViewNode::kGetReference).r, a);
  const FPValue where = Call(nodeA, NodeViewNode::kGetPosition);
  ASSERT_EQ(where.type, TYPE_POINT3);
  EXPECT_EQ(where.p->x, 10.0f);
  EXPECT_EQ(where.p->y, -20.0f);
  Call(nodeB, NodeViewNode::kSetPosition, {Pos(7.0f, 8.0f)});
  EXPECT_EQ(Call(nodeB, NodeViewNode::kGetPosition).p->x, 7.0f);

  // Selected nodes go; a material only a view showed goes with its node.
  Call(nodeA, NodeViewNode::kSetSelected, {FPValue(TYPE_BOOL, 1)});
  Call(view, NodeView::kDeleteSelection);
  EXPECT_EQ(Call(view, NodeView::kGetNumNodes).i, 1);
  EXPECT_EQ(Call(view, NodeView::kGetNode, {FPValue(TYPE_INT, 0)}).fpi, nodeB);
  EXPECT_FALSE(Alive(aHandle));

  // Selection cleared: nothing is deleted.
  Call(nodeB, NodeViewNode::kSetSelected, {FPValue(TYPE_BOOL, 1)});
  Call(view, NodeView::kSelectNone);
  Call(view, NodeView::kDeleteSelection);
  EXPECT_EQ(Call(view, NodeView::kGetNumNodes).i, 1);

  // A replaced target is followed; a deleted one leaves its node empty.
  StdMtl* c = Named(L"C");
  c->TransferReferences(b, TRUE);
  EXPECT_EQ(Call(nodeB, NodeViewNode::kGetReference).r, c);
  INode* node = MakeNode(L"Box001");
  node->SetMtl(c);
  c->DeleteThis();
  EXPECT_EQ(Call(view, NodeView::kGetNumNodes).i, 1);
  EXPECT_EQ(Call(nodeB, NodeViewNode::kGetReference).r, nullptr);

  Call(view, NodeView::kCreateNode, {Ref(Named(L"D")), Pos(0.0f, 0.0f)});
  BroadcastNotification(NOTIFY_SYSTEM_POST_NEW);
  EXPECT_EQ(editor->GetView(0)->GetNumNodes(), 0);
}

TEST_F(MaterialEditors, ContainerKeepsItsItemsAndFollowsReplacements) {
  auto* container = dynamic_cast<RefTargContainer*>(CreateInstance(REF_TARGET_CLASS_ID, REFTARG_CONTAINER_CLASS_ID));
  ASSERT_NE(container, nullptr);
  MessageLog keeper(container);
  StdMtl* a = Named(L"A");
  EXPECT_EQ(container->AppendItem(a), 0);
  EXPECT_EQ(container->AppendItem(nullptr), 1);
  EXPECT_EQ(container->GetNumItems(), 2);
  StdMtl* b = Named(L"B");
  b->TransferReferences(a, TRUE);
  EXPECT_EQ(container->GetItem(0), b);
  EXPECT_EQ(container->GetItem(1), nullptr);
  EXPECT_EQ(container->GetItem(2), nullptr);
}

} // namespace
