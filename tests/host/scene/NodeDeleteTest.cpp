// Node deletion: children move to the top level, the node's references go,
// every reference to it is emptied and the node is freed; inside a hold the
// deletion undoes and redoes, and the node is freed when the undo buffer
// drops it.
#include "SceneFixture.h"
#include "host/support/TestAnimatables.h"
#include "mtl/StdMtl.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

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

// A node lists every target it depends on; with all seven slots filled the
// list holds more than any other object's does in place.
TEST_F(NodeDeleteTest, ANodeHoldingEverySlotLetsGoOfEachTargetOnceAndUndoBringsThemBack) {
  theHold.Begin();
  a->SetMtl(new StdMtl());
  ASSERT_TRUE(a->SetVisController(new TestControl()));
  ASSERT_TRUE(a->SetImageBlurMultController(new TestControl()));
  ASSERT_TRUE(a->SetMotBlurOnOffController(new TestControl()));
  theHold.Accept(L"Fill");
  ASSERT_NE(a->GetLayer(), nullptr);
  std::vector<AnimHandle> held;
  for (int i = 0; i < INode::NUM_REFS; ++i) {
    ReferenceTarget* target = a->GetReference(i);
    ASSERT_NE(target, nullptr) << "slot " << i;
    held.push_back(H(target));
  }
  const AnimHandle layer = H(a->GetReference(INode::LAYER_REF));
  // Whether the node is among the dependents of the target behind handle.
  auto dependsOn = [&](AnimHandle handle) {
    DependentIterator walk(static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle)));
    for (ReferenceMaker* maker = walk.Next(); maker; maker = walk.Next())
      if (maker == a) return true;
    return false;
  };
  auto dependsOnAll = [&] { return std::all_of(held.begin(), held.end(), dependsOn); };
  EXPECT_TRUE(dependsOnAll());

  ASSERT_TRUE(theHold.Undo());
  for (int slot : {INode::MTL_REF, INode::VIS_REF, INode::IMBM_REF, INode::MBO_REF})
    EXPECT_EQ(a->GetReference(slot), nullptr) << "slot " << slot;
  EXPECT_EQ(H(a->GetObjectRef()), box);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(dependsOnAll());

  theHold.Begin();
  ip->DeleteNode(a);
  theHold.Accept(L"Delete");
  for (AnimHandle handle : held) EXPECT_FALSE(Alive(handle) && dependsOn(handle));
  ASSERT_TRUE(theHold.Undo());
  for (int i = 0; i < INode::NUM_REFS; ++i) EXPECT_EQ(H(a->GetReference(i)), held[i]) << "slot " << i;
  EXPECT_TRUE(dependsOnAll());

  ASSERT_TRUE(theHold.Redo());
  theHold.ClearUndoBuffer();
  for (AnimHandle handle : held) {
    if (handle != layer) {
      EXPECT_FALSE(Alive(handle)) << "only the node held it";
    }
  }
  EXPECT_TRUE(Alive(layer));
}

// A controller that notes each time its node (or another maker) lets go of
// it, and may act then.
class NoteDroppedControl : public TestControl {
public:
  NoteDroppedControl(std::vector<std::string>& heard, const char* name) : heard_(heard), name_(name) {}
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    if (message != REFMSG_REF_DELETED) return REF_SUCCEED;
    heard_.push_back(name_);
    if (onDropped) onDropped();
    return REF_SUCCEED;
  }
  std::function<void()> onDropped;

private:
  std::vector<std::string>& heard_;
  const char* name_;
};

// A deleted node lets go of its targets in the order of its slots, not the
// order it referenced them in, each in its turn, with the hold off as with it
// on. Before its turn a target keeps the node as a dependent: one whose other
// maker a handler deletes stays until then, and one a handler deletes is not
// told again.
TEST_F(NodeDeleteTest, ADeletedNodeLetsGoOfItsTargetsInSlotOrderEachInItsTurn) {
  for (const bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "hold on" : "hold off");
    INode* node = MakeNode(L"D");
    std::vector<std::string> heard;
    auto* mbo = new NoteDroppedControl(heard, "mbo");
    auto* vis = new NoteDroppedControl(heard, "vis");
    auto* imbm = new NoteDroppedControl(heard, "imbm");
    auto* tm = new NoteDroppedControl(heard, "tm");
    tm->SetSuperClass(CTRL_MATRIX3_CLASS_ID);
    ASSERT_TRUE(node->SetMotBlurOnOffController(mbo));
    ASSERT_TRUE(node->SetVisController(vis));
    ASSERT_TRUE(node->SetImageBlurMultController(imbm));
    ASSERT_TRUE(node->SetTMController(tm));
    auto* keeper = new NodeWatcher(mbo);
    const AnimHandle hNode = H(node), hKeeper = H(keeper), hMbo = H(mbo);
    std::vector<AnimHandle> slots;
    for (int i = 0; i < INode::NUM_REFS; ++i) slots.push_back(H(node->GetReference(i)));
    tm->onDropped = [&] {
      if (Alive(hKeeper)) keeper->DeleteThis();
      EXPECT_TRUE(Alive(hMbo)) << "the node still depends on it";
    };
    if (!holding) vis->onDropped = [&] { imbm->DeleteThis(); };

    if (holding) theHold.Begin();
    ip->DeleteNode(node);
    if (holding) theHold.Accept(L"Delete");

    // The keeper's release tells mbo first; the node's own comes at mbo's slot.
    const std::vector<std::string> expected =
        holding ? std::vector<std::string>{"tm", "mbo", "vis", "imbm", "mbo"} : std::vector<std::string>{"tm", "mbo", "vis", "mbo"};
    EXPECT_EQ(heard, expected);
    if (!holding) {
      EXPECT_FALSE(Alive(hNode));
      for (AnimHandle slot : slots) {
        if (slot != slots[INode::LAYER_REF]) {
          EXPECT_FALSE(Alive(slot));
        }
      }
      EXPECT_TRUE(Alive(slots[INode::LAYER_REF]));
      continue;
    }
    for (int i = 0; i < INode::NUM_REFS; ++i) EXPECT_EQ(node->GetReference(i), nullptr) << "slot " << i;
    ASSERT_TRUE(theHold.Undo());
    for (int i = 0; i < INode::NUM_REFS; ++i) EXPECT_EQ(H(node->GetReference(i)), slots[i]) << "slot " << i;
    EXPECT_TRUE(mbo->IsDependent(node));
    ASSERT_TRUE(theHold.Redo());
    for (int i = 0; i < INode::NUM_REFS; ++i) EXPECT_EQ(node->GetReference(i), nullptr) << "slot " << i;
    EXPECT_FALSE(mbo->IsDependent(node));
    theHold.ClearUndoBuffer();
    EXPECT_FALSE(Alive(hNode));
    EXPECT_FALSE(Alive(hMbo));
  }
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

// Siblings deleted together, in any order and with handlers reading the tree
// and changing the selection while the nodes go: the rest keep their order
// among the children and in the selection, undo puts every node back where
// it stood and redo takes them out again.
TEST_F(NodeDeleteTest, SiblingsDeletedTogetherKeepTheOrderOfTheRest) {
  struct Case {
    const char* name;
    std::vector<int> deleted; // indexes into the eight new top-level nodes
  };
  const Case cases[] = {
      {"front first", {0, 1, 2, 3, 4, 5, 6, 7}},
      {"back first", {7, 6, 5, 4}},
      {"every other", {1, 3, 5}},
      {"middle, then both ends", {4, 0, 7, 2}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    std::vector<INode*> added;
    for (int i = 0; i < 8; ++i) added.push_back(MakeNode(L"N"));
    auto children = [&] {
      std::vector<INode*> list;
      for (int i = 0; i < Root()->NumberOfChildren(); ++i) list.push_back(Root()->GetChildNode(i));
      return list;
    };
    auto selection = [&] {
      std::vector<INode*> list;
      for (int i = 0; i < ip->GetSelNodeCount(); ++i) list.push_back(ip->GetSelNode(i));
      return list;
    };
    const std::vector<INode*> before = children();
    INodeTab picked;
    for (int i : {5, 1, 3, 7}) picked.Append(1, &added[static_cast<std::size_t>(i)]);
    ip->SelectNodeTab(picked, TRUE);
    std::vector<INode*> doomed;
    for (int i : cs.deleted) doomed.push_back(added[static_cast<std::size_t>(i)]);
    auto stays = [&](INode* node) { return std::find(doomed.begin(), doomed.end(), node) == doomed.end(); };

    // After each node goes, a handler reads the children and the selection
    // through their positions and selects one more node that stays.
    struct Watch {
      std::function<std::vector<INode*>()> children;
      std::function<std::vector<INode*>()> selection;
      std::vector<INode*> selectedLater;
      INode* next;
    } watch{children, selection, {}, a};
    auto onDeleted = [](void* param, NotifyInfo*) {
      auto* w = static_cast<Watch*>(param);
      for (INode* node : w->children()) EXPECT_TRUE(node && node->IsInScene());
      for (INode* node : w->selection()) EXPECT_TRUE(node && node->IsInScene() && node->Selected());
      if (w->next && !w->next->Selected()) {
        GetCOREInterface()->SelectNode(w->next, FALSE);
        w->selectedLater.push_back(w->next);
      }
      w->next = nullptr;
    };
    RegisterNotification(onDeleted, &watch, NOTIFY_SCENE_POST_DELETED_NODE);
    INodeTab tab;
    for (INode* node : doomed) tab.Append(1, &node);
    theHold.Begin();
    ip->DeleteNodes(tab);
    theHold.Accept(L"Delete");
    UnRegisterNotification(onDeleted, &watch, NOTIFY_SCENE_POST_DELETED_NODE);

    std::vector<INode*> rest;
    std::copy_if(before.begin(), before.end(), std::back_inserter(rest), stays);
    std::vector<INode*> selectedRest;
    for (INode* node : {added[5], added[1], added[3], added[7]})
      if (stays(node)) selectedRest.push_back(node);
    selectedRest.insert(selectedRest.end(), watch.selectedLater.begin(), watch.selectedLater.end());
    EXPECT_EQ(children(), rest);
    EXPECT_EQ(selection(), selectedRest);

    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(children(), before);
    ASSERT_TRUE(theHold.Redo());
    EXPECT_EQ(children(), rest);
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(children(), before);

    // The places the undo gave back are sound: the nodes go again, one by one
    // and last first, and the selection drops each.
    ip->SelectNodeTab(picked, TRUE);
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      ip->DeleteNode(*it);
      const std::vector<INode*> now = selection();
      EXPECT_EQ(std::count(now.begin(), now.end(), *it), 0);
    }
    EXPECT_EQ(children(), std::vector<INode*>(before.begin(), before.end() - 8));
    ip->ClearNodeSelection();
    theHold.ClearUndoBuffer();
  }
}

} // namespace
