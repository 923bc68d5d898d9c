// What a node record learns when it collects (before an unload, a save or a
// duplicate): the comparisons of what no message reports, and the exclusion
// lists as the last scan found them; the placeholder a duplicate puts in place
// of a node whose controller cannot be exchanged; and how the restore after a
// save undoes both.
#include "RefNodeLearningFixture.h"

#include "anim/MatrixControl.h"
#include "objects/CircleShape.h"
#include "objects/PointHelper.h"
#include "scene/RenderElementHolders.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

class RefNodeCollectTest : public RefNodeLearningFixture {
protected:
  // Whether some reference slot of the record holds target.
  bool Refers(ReferenceTarget* target) {
    for (int i = 0; i < scene_.record->NumRefs(); ++i)
      if (scene_.record->GetReference(i) == target) return true;
    return false;
  }
  int CountRefs(ReferenceTarget* target) {
    int n = 0;
    for (int i = 0; i < scene_.record->NumRefs(); ++i) n += scene_.record->GetReference(i) == target ? 1 : 0;
    return n;
  }
  static GenLight* MakeLight(const MCHAR* name) {
    auto* light = new GenLight(OMNI_LIGHT);
    GetCOREInterface()->CreateObjectNode(light)->SetName(name);
    return light;
  }
  // Collect as an unload does, then back to a loaded, idle record.
  void CollectAndRestore() {
    SetOperationState(Unloading);
    scene_.record->Collect();
    SetOperationState(Idle);
    scene_.record->RestoreAfterSave();
  }
};

TEST_F(RefNodeCollectTest, ObjectOffsetRotationsCompareWithinATolerancePositionsExactly) {
  const Quat rot = scene_.node->GetObjOffsetRot();
  scene_.node->SetObjOffsetRot(Quat(rot.x + 1e-7f, rot.y, rot.z, rot.w));
  ScaleValue scale = scene_.node->GetObjOffsetScale();
  scale.q = Quat(scale.q.x, scale.q.y + 1e-7f, scale.q.z, scale.q.w);
  scene_.node->SetObjOffsetScale(scale);
  CollectAndRestore();
  EXPECT_EQ(Flags(), 0u);

  scene_.node->SetObjOffsetPos(Point3(0.0f, 1e-6f, 0.0f));
  CollectAndRestore();
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverrideObjectOffsetTM));
}

TEST_F(RefNodeCollectTest, ObjectOffsetScaleFactorsCompareExactly) {
  ScaleValue scale = scene_.node->GetObjOffsetScale();
  scale.s.x += 1e-6f;
  scene_.node->SetObjOffsetScale(scale);
  CollectAndRestore();
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverrideObjectOffsetTM));
}

TEST_F(RefNodeCollectTest, SkinPoseComparesEulerAnglesAndIgnoresTheScaleOrientation) {
  ISkinPose* pose = GetSkinPose(scene_.node);
  pose->SetSkinScaleOrient(Quat::FromAngleAxis(0.5f, Point3(0.0f, 0.0f, 1.0f)));
  CollectAndRestore();
  EXPECT_EQ(Flags(), 0u);

  // The same rotation given in another form is no change.
  pose->SetSkinRot(RotationValue(Point3(0.0f, 0.0f, 0.0f), RotationValue::kZYX));
  CollectAndRestore();
  EXPECT_EQ(Flags(), 0u);

  pose->SetSkinRot(RotationValue(Quat::FromAngleAxis(0.25f, Point3(1.0f, 0.0f, 0.0f))));
  CollectAndRestore();
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverrideSkinPose));
}

TEST_F(RefNodeCollectTest, ExclusionLightsAreThoseOfTheLatestScanEachOnce) {
  GenLight* lamp = MakeLight(L"Lamp");
  GenLight* spot = MakeLight(L"Spot");
  scene_.record->AddFoundExclLight(lamp);
  scene_.record->AddFoundExclLight(lamp);
  scene_.record->AddFoundExclLight(spot);
  CollectAndRestore();
  EXPECT_EQ(CountRefs(lamp), 1);
  EXPECT_EQ(CountRefs(spot), 1);
  EXPECT_TRUE(scene_.record->TestOverrideFlag(OverrideExclList));

  // The spot no longer names the node: the record lets go of it.
  scene_.record->AddFoundExclLight(lamp);
  CollectAndRestore();
  EXPECT_EQ(CountRefs(lamp), 1);
  EXPECT_FALSE(Refers(spot));
  EXPECT_TRUE(scene_.record->TestOverrideFlag(OverrideExclList));

  // A recorded light deleted since leaves no entry behind; none found clears
  // the bit.
  GetCOREInterface()->DeleteNode(SceneNode(L"Lamp"));
  CollectAndRestore();
  EXPECT_FALSE(scene_.record->TestOverrideFlag(OverrideExclList));
  EXPECT_EQ(Flags(), 0u);
}

TEST_F(RefNodeCollectTest, ExclusionHoldersAreExactlyThoseOfTheLatestScan) {
  auto* first = new RenderElementHolderA;
  auto* second = new RenderElementHolderB;
  GetCOREInterface()->GetCurRenderElementMgr()->AddRenderElement(first);
  GetCOREInterface()->GetCurRenderElementMgr()->AddRenderElement(second);
  scene_.record->AddFoundExclHolder(first, 2);
  scene_.record->AddFoundExclHolder(second, 0);
  CollectAndRestore();
  EXPECT_TRUE(Refers(first));
  EXPECT_TRUE(Refers(second));
  EXPECT_EQ(Flags(), static_cast<DWORD>(OverrideExclListMisc));

  scene_.record->AddFoundExclHolder(second, 0);
  CollectAndRestore();
  EXPECT_FALSE(Refers(first));
  EXPECT_TRUE(Refers(second));

  CollectAndRestore();
  EXPECT_FALSE(Refers(second));
  EXPECT_EQ(Flags(), 0u);
}

TEST_F(RefNodeCollectTest, CollectLeavesTheRecordUnloadedAndTheRestoreBringsItBack) {
  scene_.record->AddSelectionSet(1);
  SetOperationState(Unloading);
  scene_.record->Collect();
  EXPECT_FALSE(scene_.record->IsLoaded());
  // What the save strips out tells the record nothing.
  scene_.node->Hide(TRUE);
  SetOperationState(Idle);
  scene_.node->Freeze(TRUE);
  EXPECT_FALSE(scene_.record->TestOverrideFlag(OverrideHidden | OverrideFrozen));

  scene_.record->RestoreAfterSave();
  EXPECT_TRUE(scene_.record->IsLoaded());
  // The sets are pushed to the records again before every save.
  EXPECT_FALSE(scene_.record->TestOverrideFlag(OverrideSelectionSets));
  EXPECT_EQ(scene_.record->GetSelectionSets().Count(), 0);
}

TEST_F(RefNodeCollectTest, ACollectLeavesTheLocalDependentsJudgementToItsCallerOnlyWhileOneAsksIt) {
  // A local light's exclusion list uses the node.
  MakeLight(L"Lamp")->GetExclList()->AddNode(scene_.node);
  {
    RefNode::JudgedAfterCollect judgedAfter;
    { RefNode::JudgedAfterCollect inner; }
    CollectAndRestore();
    EXPECT_FALSE(scene_.record->HasLocalDependents()) << "the caller judges once every record collected";
  }
  CollectAndRestore();
  EXPECT_TRUE(scene_.record->HasLocalDependents()) << "a collect on its own judges";
}

// The object category decides which Advanced Reset categories reach the
// record; a bone counts as a bone whatever its object.
TEST_F(RefNodeCollectTest, TheCategoryFollowsTheBaseObjectAndTheBoneSwitch) {
  struct Case {
    const char* what;
    std::function<Object*()> make;
    bool bone;
    int categoryBit;
  };
  const Case cases[] = {
      {"box", [] { return new BoxObject; }, false, 0x8},
      {"circle", [] { return new CircleShape; }, false, 0x10},
      {"light", [] { return new GenLight(OMNI_LIGHT); }, false, 0x20},
      {"point", [] { return new PointHelper; }, false, 0x80},
      {"bone", [] { return new BoxObject; }, true, 0x400},
  };
  constexpr int kAllCategories = 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400;
  for (const Case& c : cases) {
    INode* node = GetCOREInterface()->CreateObjectNode(c.make());
    if (c.bone) node->SetBoneNodeOnOff(TRUE, 0);
    RefNode* record = KeepRecord(node);
    node->SetWireColor(0x0000FF00);
    ASSERT_TRUE(record->TestOverrideFlag(OverrideWireColor)) << c.what;
    record->Reset(RefNode::kResetObjectProperties | (kAllCategories & ~c.categoryBit));
    EXPECT_TRUE(record->TestOverrideFlag(OverrideWireColor)) << c.what;
    record->Reset(RefNode::kResetObjectProperties | c.categoryBit);
    EXPECT_FALSE(record->TestOverrideFlag(OverrideWireColor)) << c.what;
  }
}

// A transform controller the duplicate cannot exchange.
class FixedMatrixControl : public MatrixControl {
public:
  BOOL IsReplaceable() override { return FALSE; }
};

TEST_F(RefNodeCollectTest, ADuplicatePutsAPlaceholderInPlaceOfANodeWithAFixedController) {
  Tab<INode*> nodes;
  scene_.record->CollectLocalDependentNode(nodes);
  EXPECT_EQ(nodes.Count(), 0) << "no local dependents, nothing to keep";

  scene_.record->SetOverrideFlag(HasLocalDependents, TRUE, FALSE);
  scene_.node->SetNodeTM(0, TransMatrix(Point3(4.0f, 0.0f, 0.0f)));
  SetOperationState(Duplicating);
  scene_.record->CollectLocalDependentNode(nodes);
  scene_.record->CollectLocalDependentNode(nodes);
  ASSERT_EQ(nodes.Count(), 1);
  EXPECT_EQ(nodes[0], scene_.node) << "an exchangeable controller keeps the node itself";

  nodes.SetCount(0);
  scene_.node->SetTMController(new FixedMatrixControl);
  scene_.node->SetNodeTM(0, TransMatrix(Point3(4.0f, 0.0f, 0.0f)));
  scene_.record->CollectLocalDependentNode(nodes);
  ASSERT_EQ(nodes.Count(), 1);
  INode* placeholder = nodes[0];
  ASSERT_NE(placeholder, scene_.node);
  EXPECT_EQ(scene_.record->GetNode(), placeholder);
  EXPECT_EQ(WStr(placeholder->GetName()), L"Crate");
  EXPECT_EQ(placeholder->GetNodeTM(0).GetTrans(), Point3(4.0f, 0.0f, 0.0f));
  const ULONG placeholderHandle = placeholder->GetHandle();

  SetOperationState(Idle);
  scene_.record->RestoreAfterSave();
  EXPECT_EQ(scene_.record->GetNode(), scene_.node);
  EXPECT_EQ(GetCOREInterface()->GetINodeByHandle(placeholderHandle), nullptr);
}

} // namespace
