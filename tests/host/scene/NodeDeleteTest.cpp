// Node deletion: children move to the top level, the node's references go,
// every reference to it is emptied and the node is freed; inside a hold the
// deletion undoes and redoes, and the node is freed when the undo buffer
// drops it.
#include "SceneFixture.h"

namespace {

class NodeDeleteTest : public SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    a = MakeNode(L"A");
    b = MakeNode(L"B");
    c = MakeNode(L"C");
    a->SetNodeTM(0, RotateZMatrix(0.5f) * Offset(10, 0, 0));
    b->SetNodeTM(0, Offset(1, 2, 3));
    a->AttachChild(b);
    b->AttachChild(c);
    watcher = new NodeWatcher(a);
    box = H(a->GetObjectRef());
    ctrl = H(a->GetTMController());
    broadcasts.clear();
  }
  void TearDown() override {
    watcher->DeleteThis();
    SceneTest::TearDown();
  }

  INode* a = nullptr;
  INode* b = nullptr;
  INode* c = nullptr;
  NodeWatcher* watcher = nullptr;
  AnimHandle box = 0;
  AnimHandle ctrl = 0;
};

TEST_F(NodeDeleteTest, ChildrenMoveToTheTopAndTheNodeIsFreed) {
  const AnimHandle node = H(a);
  const Matrix3 bWorld = b->GetNodeTM(0);

  ip->DeleteNode(a);

  EXPECT_FALSE(Alive(node));
  EXPECT_FALSE(Alive(box));
  EXPECT_FALSE(Alive(ctrl));
  EXPECT_EQ(b->GetParentNode(), Root());
  EXPECT_TRUE(Near(b->GetNodeTM(0), bWorld));
  EXPECT_EQ(c->GetParentNode(), b);
  EXPECT_EQ(Root()->NumberOfChildren(), 1);
  EXPECT_EQ(ip->GetINodeByName(L"A"), nullptr);

  // The record holding the node was told and lost its reference.
  EXPECT_EQ(watcher->GetReference(0), nullptr);
  EXPECT_EQ(std::count(watcher->messages.begin(), watcher->messages.end(), REFMSG_TARGET_DELETED), 1);

  // Pre-delete names the node; children's moves are links.
  ASSERT_GE(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts.front().code, NOTIFY_SCENE_PRE_DELETED_NODE);
  EXPECT_EQ(broadcasts.front().param, static_cast<void*>(a));
  EXPECT_EQ(broadcasts.back().code, NOTIFY_SCENE_POST_DELETED_NODE);
  const std::vector<int> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NOTIFY_NODE_LINKED), 0);
}

TEST_F(NodeDeleteTest, ChildrenCanKeepTheirLocalTransforms) {
  const Matrix3 bLocal = b->GetNodeTM(0) * Inverse(a->GetNodeTM(0));
  a->Delete(0, FALSE);
  EXPECT_EQ(b->GetParentNode(), Root());
  EXPECT_TRUE(Near(b->GetNodeTM(0), bLocal));
}

TEST_F(NodeDeleteTest, DeletionInsideAHoldUndoesAndRedoes) {
  const AnimHandle node = H(a);
  const ULONG aHandle = a->GetHandle();
  const ULONG cHandle = c->GetHandle();
  const Matrix3 aWorld = a->GetNodeTM(0);
  const Matrix3 bWorld = b->GetNodeTM(0);

  theHold.Begin();
  ip->DeleteNode(a);
  theHold.Accept(L"Delete");

  // Kept for undo, but out of the scene and unreachable.
  ASSERT_TRUE(Alive(node));
  EXPECT_FALSE(a->IsInScene());
  EXPECT_EQ(ip->GetINodeByName(L"A"), nullptr);
  EXPECT_EQ(ip->GetINodeByHandle(aHandle), nullptr);
  EXPECT_EQ(ip->GetINodeByHandle(cHandle), c) << "its grandchild stays in the scene";
  EXPECT_EQ(watcher->GetReference(0), nullptr);
  EXPECT_EQ(b->GetParentNode(), Root());

  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(a->IsInScene());
  EXPECT_EQ(Root()->GetChildNode(0), a);
  EXPECT_EQ(b->GetParentNode(), a);
  EXPECT_EQ(a->GetChildNode(0), b);
  EXPECT_EQ(H(a->GetObjectRef()), box);
  EXPECT_EQ(H(a->GetTMController()), ctrl);
  EXPECT_EQ(watcher->GetReference(0), a);
  EXPECT_TRUE(Near(a->GetNodeTM(0), aWorld));
  EXPECT_TRUE(Near(b->GetNodeTM(0), bWorld));
  EXPECT_EQ(ip->GetINodeByName(L"A"), a);
  EXPECT_EQ(ip->GetINodeByHandle(aHandle), a);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_FALSE(a->IsInScene());
  EXPECT_EQ(ip->GetINodeByHandle(aHandle), nullptr);
  EXPECT_EQ(b->GetParentNode(), Root());
  EXPECT_TRUE(Near(b->GetNodeTM(0), bWorld));

  // Dropping the undo buffer frees the node and what only it held.
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(node));
  EXPECT_FALSE(Alive(box));
  EXPECT_FALSE(Alive(ctrl));
  EXPECT_EQ(b->GetParentNode(), Root());
  EXPECT_EQ(ip->GetINodeByHandle(aHandle), nullptr);
  EXPECT_EQ(ip->GetINodeByHandle(cHandle), c);
}

TEST_F(NodeDeleteTest, UndoneDeletionThenDeletedAgainFreesOnce) {
  const AnimHandle node = H(a);
  theHold.Begin();
  ip->DeleteNode(a);
  theHold.Accept(L"Delete");
  ASSERT_TRUE(theHold.Undo());

  // A new entry drops the undone one, which must leave the node alone.
  theHold.Begin();
  ip->DeleteNode(a);
  theHold.Accept(L"Delete again");
  ASSERT_TRUE(Alive(node));
  EXPECT_EQ(theHold.RedoCount(), 0);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(a->IsInScene());
  theHold.ClearUndoBuffer();
  EXPECT_TRUE(Alive(node));
  EXPECT_TRUE(a->IsInScene());
}

TEST_F(NodeDeleteTest, CancelledDeletionPutsTheNodeBack) {
  theHold.Begin();
  ip->DeleteNode(a);
  theHold.Cancel();
  EXPECT_TRUE(a->IsInScene());
  EXPECT_EQ(a->GetChildNode(0), b);
  EXPECT_EQ(watcher->GetReference(0), a);
}

TEST_F(NodeDeleteTest, RootAndDeletedNodesCannotBeDeleted) {
  EXPECT_THROW(ip->DeleteNode(Root()), MAXException);
  EXPECT_FALSE(Root()->Delete(0, TRUE));

  theHold.Begin();
  ip->DeleteNode(c);
  theHold.Accept(L"Delete");
  try {
    ip->DeleteNode(c);
    FAIL() << "deleting a deleted node must throw";
  } catch (const MAXException& e) {
    EXPECT_EQ(e.ErrorMessage(), MSTR(L"DeleteNode: node \"C\" is not in the scene"));
  }
  EXPECT_FALSE(c->Delete(0, TRUE));
}

TEST_F(NodeDeleteTest, NodesOutliveTheReferencesToThem) {
  watcher->DeleteAllRefsFromMe();
  EXPECT_TRUE(a->IsInScene());
  EXPECT_EQ(ip->GetINodeByName(L"A"), a);
}

TEST_F(NodeDeleteTest, DeletingAgainFromAPreDeleteHandlerLeavesItToTheFirstCall) {
  const AnimHandle node = H(a);
  auto deleteFirst = [](void*, NotifyInfo* info) {
    auto* doomed = static_cast<INode*>(info->callParam);
    if (doomed->IsInScene()) GetCOREInterface()->DeleteNode(doomed);
  };
  RegisterNotification(deleteFirst, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  ip->DeleteNode(a);
  UnRegisterNotification(deleteFirst, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  EXPECT_FALSE(Alive(node));
  const std::vector<int> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NOTIFY_SCENE_PRE_DELETED_NODE), 1);
  EXPECT_EQ(b->GetParentNode(), Root());
}

// A child deleted by the same call as its parent, with every node below it,
// is not placed for nothing; every node left in the scene keeps its place, and the mark that
// says a node goes later must not outlive the call, whether the call ends,
// is undone and redone, or fails half-way.
TEST_F(NodeDeleteTest, NodesDeletedTogetherLeaveTheRestInPlaceAndNoMarkBehind) {
  const Matrix3 bWorld = b->GetNodeTM(0);
  const Matrix3 cWorld = c->GetNodeTM(0);
  auto deleteHeld = [&](std::vector<INode*> nodes) {
    INodeTab tab;
    for (INode* node : nodes) tab.Append(1, &node);
    theHold.Begin();
    ip->DeleteNodes(tab);
    theHold.Accept(L"Delete");
  };

  deleteHeld({a, b});
  EXPECT_EQ(c->GetParentNode(), Root());
  EXPECT_TRUE(Near(c->GetNodeTM(0), cWorld)) << "a grandchild left in the scene keeps its place";
  ASSERT_TRUE(theHold.Undo());

  deleteHeld({a, b, c});
  EXPECT_FALSE(c->IsInScene());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(b->GetParentNode(), a);
  EXPECT_EQ(c->GetParentNode(), b);
  EXPECT_TRUE(Near(b->GetNodeTM(0), bWorld));
  EXPECT_TRUE(Near(c->GetNodeTM(0), cWorld));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_FALSE(c->IsInScene());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(Near(c->GetNodeTM(0), cWorld));

  // c came back unmarked: its parent deleted alone leaves it in place.
  ip->DeleteNode(b);
  EXPECT_EQ(c->GetParentNode(), Root());
  EXPECT_TRUE(Near(c->GetNodeTM(0), cWorld));

  // A call that fails at c leaves c where its parent's deletion put it, and
  // unmarked.
  a->AttachChild(c);
  auto refuse = [](void* param, NotifyInfo* info) {
    if (info->callParam == param) throw MAXException(L"refused");
  };
  RegisterNotification(refuse, c, NOTIFY_SCENE_PRE_DELETED_NODE);
  INodeTab both;
  both.Append(1, &a);
  both.Append(1, &c);
  EXPECT_THROW(ip->DeleteNodes(both), MAXException);
  UnRegisterNotification(refuse, c, NOTIFY_SCENE_PRE_DELETED_NODE);
  ASSERT_TRUE(c->IsInScene());
  EXPECT_EQ(c->GetParentNode(), Root());
  const Matrix3 cLeft = c->GetNodeTM(0);
  INode* d = MakeNode(L"D");
  d->SetNodeTM(0, Offset(0, 5, 0));
  d->AttachChild(c);
  ip->DeleteNode(d);
  EXPECT_TRUE(Near(c->GetNodeTM(0), cLeft));
}

// A node that a handler links below nodes the call deletes later stays: the
// nodes above it are placed as they go, so it keeps its place, and undo and
// redo put everything back as it was.
TEST_F(NodeDeleteTest, ANodeLinkedBelowNodesDeletedLaterKeepsItsPlace) {
  INode* e = MakeNode(L"E");
  e->SetNodeTM(0, RotateZMatrix(0.3f) * Offset(0, 0, 7));
  const Matrix3 eWorld = e->GetNodeTM(0);
  const Matrix3 cWorld = c->GetNodeTM(0);
  struct Link {
    INode* deleted;
    INode* parent;
    INode* child;
  } link{a, c, e};
  auto linkOnce = [](void* param, NotifyInfo* info) {
    auto* at = static_cast<Link*>(param);
    if (info->callParam == at->deleted) at->parent->AttachChild(at->child);
  };
  RegisterNotification(linkOnce, &link, NOTIFY_SCENE_PRE_DELETED_NODE);
  INodeTab tab;
  for (INode* node : {a, b, c}) tab.Append(1, &node);
  theHold.Begin();
  ip->DeleteNodes(tab);
  theHold.Accept(L"Delete");
  UnRegisterNotification(linkOnce, &link, NOTIFY_SCENE_PRE_DELETED_NODE);

  EXPECT_FALSE(c->IsInScene());
  EXPECT_EQ(e->GetParentNode(), Root());
  EXPECT_TRUE(Near(e->GetNodeTM(0), eWorld));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(e->GetParentNode(), Root());
  EXPECT_EQ(c->GetParentNode(), b);
  EXPECT_TRUE(Near(e->GetNodeTM(0), eWorld));
  EXPECT_TRUE(Near(c->GetNodeTM(0), cWorld));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_FALSE(c->IsInScene());
  EXPECT_TRUE(Near(e->GetNodeTM(0), eWorld));
}

} // namespace
