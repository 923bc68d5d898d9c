// Cloning nodes through the host: copies with unique names, cloned or shared
// objects, shared materials and layers, the hierarchy among the copies, the
// offset, one remap for the whole operation (an object that references a
// cloned node gets the copy, post-patch procedures run once all is cloned)
// and the notifications that announce the copies.
#include "SceneFixture.h"
#include "mtl/StdMtl.h"
#include "scene/LayerManager.h"
#include "scene/NodeClone.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// A transform controller aimed at a node, as a constraint is: its clone aims
// at the node's copy when the node is cloned with it, and notes what its
// post-patch procedure found.
class AimControl : public Control {
public:
  explicit AimControl(ReferenceTarget* target) { ReplaceReference(0, target); }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void Copy(Control*) override {}
  void GetValue(TimeValue, void*, Interval&, GetSetMethod) override {}
  void SetValue(TimeValue, void*, int, GetSetMethod) override {}
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new AimControl(remap.CloneRef(target_));
    // Once every copy is made, the copy's target is in the scene with its
    // own object.
    remap.AddPostPatchProc([copy] {
      auto* node = dynamic_cast<INode*>(copy->target_);
      copy->patchedTargetHadObject = node && node->GetObjectRef();
    });
    return copy;
  }
  bool patchedTargetHadObject = false;

private:
  RefTargetHandle target_ = nullptr;
};

class NodeCloneTest : public SceneTest {};

TEST_F(NodeCloneTest, CopiesFollowTheirOriginalsThroughOneRemap) {
  INode* a = MakeNode(L"Box");
  INode* b = MakeNode(L"Child");
  a->AttachChild(b);
  INode* aim = MakeNode(L"Aim");
  auto* mtl = new StdMtl();
  a->SetMtl(mtl);
  a->SetWireColor(0x00112233);
  ILayer* layer = GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Props");
  layer->AddToLayer(a);
  a->SetNodeTM(0, Offset(1, 2, 3));
  b->SetNodeTM(0, Offset(1, 2, 13));
  aim->SetTMController(new AimControl(b));

  broadcasts.clear();
  INodeTab chosen{a, aim, nullptr, Root(), a};
  INodeTab sources, copies;
  ASSERT_TRUE(ip->CloneNodes(chosen, Point3(10.0f, 0.0f, 0.0f), true, NODE_COPY, &sources, &copies));
  ASSERT_THAT(std::vector<INode*>(sources.begin(), sources.end()), ElementsAre(a, b, aim));
  ASSERT_EQ(copies.Count(), 3);
  INode* a2 = copies[0];
  INode* b2 = copies[1];
  INode* aim2 = copies[2];
  EXPECT_STREQ(a2->GetName(), L"Box001");
  EXPECT_STREQ(b2->GetName(), L"Child001");
  EXPECT_EQ(b2->GetParentNode(), a2) << "the child's copy hangs under its parent's copy";
  EXPECT_EQ(a2->GetParentNode(), Root());

  EXPECT_NE(a2->GetObjectRef(), a->GetObjectRef()) << "a copy has its own object";
  EXPECT_NE(a2->GetObjectRef(), nullptr);
  EXPECT_NE(a2->GetTMController(), a->GetTMController());
  EXPECT_EQ(a2->GetMtl(), mtl);
  EXPECT_EQ(a2->GetLayer(), layer);
  EXPECT_EQ(a2->GetWireColor(), 0x00112233u);
  EXPECT_FALSE(a2->Selected());
  EXPECT_TRUE(Near(a2->GetNodeTM(0), Offset(11, 2, 3)));
  EXPECT_TRUE(Near(b2->GetNodeTM(0), Offset(11, 2, 13)));

  auto* aimCopy = dynamic_cast<AimControl*>(aim2->GetTMController());
  ASSERT_NE(aimCopy, nullptr);
  EXPECT_EQ(aimCopy->GetReference(0), b2) << "the clone aims at the copy of its node";
  EXPECT_TRUE(aimCopy->patchedTargetHadObject);
  EXPECT_EQ(dynamic_cast<AimControl*>(aim->GetTMController())->GetReference(0), b);

  // Created, then added, per copy; then one clone notification.
  EXPECT_THAT(Codes(), ElementsAre(NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE, NOTIFY_NODE_CREATED,
                                   NOTIFY_SCENE_ADDED_NODE, NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE));
}

TEST_F(NodeCloneTest, InstancesShareTheObjectAndOnlyTheGivenNodesWithoutExpansion) {
  INode* a = MakeNode(L"Box");
  INode* b = MakeNode(L"Child");
  a->AttachChild(b);
  std::vector<int> counts;
  auto heard = [](void* param, NotifyInfo* info) {
    auto* c = static_cast<std::vector<int>*>(param);
    const auto* clone = static_cast<NodesClonedInfo*>(info->callParam);
    c->push_back(clone->sourceNodes->Count());
    c->push_back(clone->clonedNodes->Count());
    c->push_back(clone->cloneType);
  };
  RegisterNotification(heard, &counts, NOTIFY_POST_NODES_CLONED);
  INodeTab chosen{a};
  INodeTab copies;
  ASSERT_TRUE(ip->CloneNodes(chosen, Point3(0.0f, 0.0f, 0.0f), false, NODE_INSTANCE, nullptr, &copies));
  UnRegisterNotification(heard, &counts, NOTIFY_POST_NODES_CLONED);
  ASSERT_EQ(copies.Count(), 1);
  EXPECT_EQ(copies[0]->GetObjectRef(), a->GetObjectRef());
  EXPECT_EQ(copies[0]->NumberOfChildren(), 0);
  EXPECT_THAT(counts, ElementsAre(1, 1, NODE_INSTANCE));

  INodeTab none{nullptr, Root()};
  EXPECT_FALSE(ip->CloneNodes(none, Point3(0.0f, 0.0f, 0.0f)));
  EXPECT_FALSE(ip->CloneNodes(chosen, Point3(0.0f, 0.0f, 0.0f), true, NODE_REFERENCE));
  EXPECT_EQ(Root()->NumberOfChildren(), 2);
}

} // namespace
