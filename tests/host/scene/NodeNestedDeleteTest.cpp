// Node deletion as handlers see it: the node's dependents are told
// REFMSG_NODE_PRE_DELETE after NOTIFY_SCENE_PRE_DELETED_NODE, and handlers
// of either may delete other nodes, the node's children, or the node itself
// again, inside and outside a hold.
#include "SceneFixture.h"

#include <functional>

namespace {

// A record of a node that acts when its node is about to go.
class PreDeleteRecord : public ReferenceMaker {
public:
  PreDeleteRecord(ReferenceTarget* node, std::function<void(PreDeleteRecord*)> onPreDelete)
      : onPreDelete_(std::move(onPreDelete)) {
    ReplaceReference(0, node);
  }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? node_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) node_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    messages.push_back(message);
    if (message == REFMSG_NODE_PRE_DELETE && onPreDelete_) onPreDelete_(this);
    return REF_SUCCEED;
  }
  std::vector<RefMessage> messages;

private:
  RefTargetHandle node_ = nullptr;
  std::function<void(PreDeleteRecord*)> onPreDelete_;
};

class NodeNestedDeleteTest : public SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    a = MakeNode(L"A");
    b = MakeNode(L"B");
    c = MakeNode(L"C");
    d = MakeNode(L"D");
    a->AttachChild(b);
    RegisterNotification(&NodeNestedDeleteTest::OnPreDelete, this, NOTIFY_SCENE_PRE_DELETED_NODE);
    broadcasts.clear();
  }
  void TearDown() override {
    UnRegisterNotification(&NodeNestedDeleteTest::OnPreDelete, this, NOTIFY_SCENE_PRE_DELETED_NODE);
    SceneTest::TearDown();
  }
  // While A is about to go: its child B, C and A itself are deleted.
  static void OnPreDelete(void* param, NotifyInfo* info) {
    auto* self = static_cast<NodeNestedDeleteTest*>(param);
    if (info->callParam != self->a) return;
    Interface* ip = GetCOREInterface();
    ip->DeleteNode(self->b);
    ip->DeleteNode(self->c);
    ip->DeleteNode(self->a);
  }
  std::vector<std::wstring> SceneNames() {
    std::vector<std::wstring> names;
    ip->EnumerateNodes([&](INode* n) {
      names.push_back(n->GetName());
      return true;
    });
    return names;
  }

  INode* a = nullptr;
  INode* b = nullptr;
  INode* c = nullptr;
  INode* d = nullptr;
};

TEST_F(NodeNestedDeleteTest, HandlersOfBothKindsDeleteFurtherNodesInsideAHold) {
  const AnimHandle ha = H(a), hd = H(d);
  // The record of A deletes D and drops its own reference, as a record whose
  // node goes away does.
  auto* record = new PreDeleteRecord(a, [this](PreDeleteRecord* self) {
    ip->DeleteNode(d);
    self->DeleteAllRefsFromMe();
  });

  theHold.Begin();
  ip->DeleteNode(a);
  theHold.Accept(L"Delete");

  EXPECT_TRUE(SceneNames().empty());
  EXPECT_EQ(record->messages, (std::vector<RefMessage>{REFMSG_NODE_PRE_DELETE}));
  EXPECT_EQ(record->GetReference(0), nullptr);
  // Each node is announced once; the nested ones finish inside A's deletion.
  const std::vector<int> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NOTIFY_SCENE_PRE_DELETED_NODE), 4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NOTIFY_SCENE_POST_DELETED_NODE), 4);
  EXPECT_EQ(codes.back(), NOTIFY_SCENE_POST_DELETED_NODE);
  EXPECT_TRUE(Alive(ha)) << "kept for undo";

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(SceneNames(), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
  EXPECT_EQ(b->GetParentNode(), a);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(SceneNames().empty());
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(ha));
  EXPECT_FALSE(Alive(hd));
  record->DeleteThis();
}

TEST_F(NodeNestedDeleteTest, OutsideAHoldEveryNodeIsFreed) {
  const AnimHandle ha = H(a), hb = H(b), hc = H(c);
  ip->DeleteNode(a);
  EXPECT_EQ(SceneNames(), (std::vector<std::wstring>{L"D"}));
  EXPECT_FALSE(Alive(ha));
  EXPECT_FALSE(Alive(hb));
  EXPECT_FALSE(Alive(hc));
}

} // namespace
