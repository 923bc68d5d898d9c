// Nodes of a rig whose transform controller cannot be replaced: deleting the
// rig's root takes the rig's nodes along inside the same deletion (each told
// as a deletion of its own, chains followed, undo bringing all back, redo
// replaying each once), and
// the rig survives files and cloning; a rig that comes back after every rig
// controller was freed is taken along again.
#include "SceneFixture.h"
#include "host/support/TestFolder.h"
#include "io/SceneFileFormat.h"
#include "plugins/RigTransformControl.h"

#include <gmock/gmock.h>

#include <filesystem>

using ::testing::UnorderedElementsAre;

namespace {

class RigNodesTest : public SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    root = MakeNode(L"Root");
    a = Member(L"A", root, Offset(1, 0, 0));
    b = Member(L"B", root, Offset(2, 0, 0));
    c = Member(L"C", a, Offset(3, 0, 0)); // a rig node of a rig node
    other = MakeNode(L"Other");
    RegisterNotification(&RigNodesTest::Heard, this, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  void TearDown() override {
    UnRegisterNotification(&RigNodesTest::Heard, this, NOTIFY_SCENE_PRE_DELETED_NODE);
    SceneTest::TearDown();
  }
  // The names of the nodes told about to be deleted, taken while they live.
  static void Heard(void* param, NotifyInfo* info) {
    static_cast<RigNodesTest*>(param)->deleted.push_back(static_cast<INode*>(info->callParam)->GetName());
  }
  INode* Member(const wchar_t* name, INode* rigRoot, const Matrix3& local) {
    INode* node = MakeNode(name);
    node->SetTMController(new RigTransformControl(rigRoot, local));
    return node;
  }
  static std::vector<std::wstring> Names(INode* parent) {
    std::vector<std::wstring> names;
    for (int i = 0; i < parent->NumberOfChildren(); ++i) names.push_back(parent->GetChildNode(i)->GetName());
    return names;
  }
  static RigTransformControl* Rig(INode* node) { return dynamic_cast<RigTransformControl*>(node->GetTMController()); }

  INode* root = nullptr;
  INode* a = nullptr;
  INode* b = nullptr;
  INode* c = nullptr;
  INode* other = nullptr;
  std::vector<std::wstring> deleted;
};

TEST_F(RigNodesTest, DeletingTheRootTakesTheRigAlongAndUndoBringsItBack) {
  EXPECT_FALSE(Rig(a)->IsReplaceable());
  EXPECT_TRUE(root->GetTMController()->IsReplaceable());

  theHold.Begin();
  deleted.clear();
  ip->DeleteNode(root);
  theHold.Accept(L"Delete");
  EXPECT_THAT(deleted, UnorderedElementsAre(L"Root", L"A", L"B", L"C"));
  EXPECT_THAT(Names(Root()), UnorderedElementsAre(L"Other"));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_THAT(Names(Root()), UnorderedElementsAre(L"Root", L"A", L"B", L"C", L"Other"));
  EXPECT_EQ(Rig(a)->GetRigRoot(), root) << "the rig's nodes name their root again";
  EXPECT_EQ(Rig(c)->GetRigRoot(), a);

  // Redo replays each rig node's own deletion: each is told once, and the
  // rig does not take them along a second time.
  deleted.clear();
  ASSERT_TRUE(theHold.Redo());
  EXPECT_THAT(deleted, UnorderedElementsAre(L"Root", L"A", L"B", L"C"));
  EXPECT_THAT(Names(Root()), UnorderedElementsAre(L"Other"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_THAT(Names(Root()), UnorderedElementsAre(L"Root", L"A", L"B", L"C", L"Other"));

  // Deleting a rig node takes only its own rig nodes; outside a hold every
  // node is freed at once.
  const AnimHandle cHandle = H(c);
  deleted.clear();
  ip->DeleteNode(a);
  EXPECT_THAT(deleted, UnorderedElementsAre(L"A", L"C"));
  EXPECT_FALSE(Alive(cHandle));
  EXPECT_THAT(Names(Root()), UnorderedElementsAre(L"Root", L"B", L"Other"));
}

// Undoing a root's creation takes the root out as a deletion does, but a rig
// node that joined it outside that step is no part of it: it stays, and
// names the root again when redo brings it back.
TEST_F(RigNodesTest, UndoingTheRootsCreationLeavesTheRigAlone) {
  theHold.Begin();
  INode* made = MakeNode(L"Made");
  theHold.Accept(L"Create");
  INode* member = Member(L"Member", made, Offset(1, 0, 0));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(made->IsInScene());
  EXPECT_TRUE(member->IsInScene());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(made->IsInScene());
  EXPECT_EQ(Rig(member)->GetRigRoot(), made);
}

TEST_F(RigNodesTest, TheRigSurvivesAFileAndACopy) {
  const std::filesystem::path file = TestFolder() / "kv_rig_nodes.kvs";
  ip->SaveToFile(file.wstring().c_str());
  ip->ResetScene();
  ip->LoadFromFile(file.wstring().c_str());
  std::filesystem::remove(file);
  INode* root2 = ip->GetINodeByName(L"Root");
  INode* a2 = ip->GetINodeByName(L"A");
  ASSERT_NE(Rig(a2), nullptr);
  EXPECT_EQ(Rig(a2)->GetRigRoot(), root2);
  EXPECT_EQ(Rig(ip->GetINodeByName(L"C"))->GetRigRoot(), a2);
  EXPECT_TRUE(Near(a2->GetNodeTM(0), Offset(1, 0, 0)));

  // A copy of the root with a rig node: the copy's rig node names the
  // root's copy; a rig node copied alone keeps its root.
  INodeTab chosen{root2, a2};
  INodeTab copies;
  ASSERT_TRUE(ip->CloneNodes(chosen, Point3(0.0f, 0.0f, 0.0f), false, NODE_COPY, nullptr, &copies));
  ASSERT_EQ(copies.Count(), 2);
  EXPECT_EQ(Rig(copies[1])->GetRigRoot(), copies[0]);
  INodeTab alone{ip->GetINodeByName(L"B")};
  ASSERT_TRUE(ip->CloneNodes(alone, Point3(0.0f, 0.0f, 0.0f), false, NODE_COPY, nullptr, &copies));
  EXPECT_EQ(Rig(copies[0])->GetRigRoot(), root2);
}

// While no rig controller lives a deletion looks for no rig: one that a file,
// a copy or an undo brings back after all were freed is taken along again.
TEST_F(RigNodesTest, ARigBroughtBackAfterAllWereFreedIsTakenAlong) {
  const std::filesystem::path file = TestFolder() / "kv_rig_nodes_back.kvs";
  ip->SaveToFile(file.wstring().c_str());
  ip->DeleteNode(root);
  ASSERT_EQ(RigTransformControl::LiveCount(), 0);

  // From a file.
  ip->LoadFromFile(file.wstring().c_str());
  std::filesystem::remove(file);
  deleted.clear();
  ip->DeleteNode(ip->GetINodeByName(L"A"));
  EXPECT_THAT(deleted, UnorderedElementsAre(L"A", L"C"));

  // From a copy whose originals are freed since.
  INodeTab chosen{ip->GetINodeByName(L"Root"), ip->GetINodeByName(L"B")};
  INodeTab copies;
  ASSERT_TRUE(ip->CloneNodes(chosen, Point3(0.0f, 0.0f, 0.0f), false, NODE_COPY, nullptr, &copies));
  ASSERT_EQ(copies.Count(), 2);
  copies[0]->SetName(L"RootCopy");
  copies[1]->SetName(L"BCopy");
  ip->DeleteNode(ip->GetINodeByName(L"Root"));
  ASSERT_NE(ip->GetINodeByName(L"BCopy"), nullptr);
  deleted.clear();
  ip->DeleteNode(copies[0]);
  EXPECT_THAT(deleted, UnorderedElementsAre(L"RootCopy", L"BCopy"));
  ASSERT_EQ(RigTransformControl::LiveCount(), 0);

  // From undo: a rig member made in a hold, its making undone and the undo
  // buffer dropped, then made and deleted again and brought back by undo.
  INode* top = MakeNode(L"Top");
  theHold.Begin();
  Member(L"Made", top, Offset(1, 0, 0));
  theHold.Accept(L"Create");
  ASSERT_TRUE(theHold.Undo());
  theHold.ClearUndoBuffer();
  ASSERT_EQ(RigTransformControl::LiveCount(), 0);
  Member(L"Kept", top, Offset(1, 0, 0));
  theHold.Begin();
  ip->DeleteNode(ip->GetINodeByName(L"Kept"));
  theHold.Accept(L"Delete");
  ASSERT_TRUE(theHold.Undo());
  deleted.clear();
  ip->DeleteNode(top);
  EXPECT_THAT(deleted, UnorderedElementsAre(L"Top", L"Kept"));
}

} // namespace
