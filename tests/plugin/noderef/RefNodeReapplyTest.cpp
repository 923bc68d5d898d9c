// The tests that matter for a node record: one local change per row, the
// override bit it sets, and the value that survives a re-target onto a fresh
// copy of the node merged again from the same file.
#include "RefNodeFixture.h"

#include "mtl/StdMtl.h"
#include "objects/LightObject.h"
#include "objects/PointHelper.h"
#include "scene/NodeDisplay.h"
#include "scene/LayerManager.h"
#include "scene/NamedSelSetManager.h"
#include "scene/NodeRender.h"
#include "scene/RenderElementHolders.h"
#include "scene/SkinPose.h"
#include "util/ExclusionBookkeeping.h"

#include <functional>

namespace {

// What one row works on: the first copy, its record and the local objects
// the change made.
struct Scene {
  INode* crate = nullptr;
  RefNode* record = nullptr;
  INode* local = nullptr;  // a local node the change links to
  Mtl* material = nullptr; // a local material
  GenLight* light = nullptr;
  ILayer* layer = nullptr;
  RenderElementHolderB* holder = nullptr;
};

// Both functions of a row get the same Scene, so a pointer that change stores there is the one
// check compares the fresh copy with. The name also becomes the test's suffix, so it has to be
// unique in the table and made of letters, digits or underscores.
struct OverrideRowCase {
  const char* name;
  // For the rows whose change is reported by a message, the whole flag word is compared with this
  // value, so a change that set a second bit would fail its row.
  DWORD bit;
  // Makes the local change on scene.crate, as a user and the scene-event
  // handlers would.
  std::function<void(Scene&)> change;
  // Checks the change on the fresh copy.
  std::function<void(Scene&, INode* fresh)> check;
};

// GoogleTest prints the parameter of a failing test through this operator, so the message shows
// the row's name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const OverrideRowCase& c) { return out << c.name; }

// The three components differ, so a value that came back with two axes swapped would not compare
// equal.
const Point3 kOffset(1.0f, 2.0f, 3.0f);

// Rows that call only a setter rely on that call reaching the record by itself. The others follow
// the setter with Tell, or hand the record its data directly, in place of the handler that would
// do so.
const OverrideRowCase kRows[] = {
    {"Rename", OverrideName,
     [](Scene& s) {
       s.crate->SetName(L"LocalName");
       // The node-renamed handler hands the new name to the record.
       s.record->SetOverriddenName(MSTR(L"LocalName"));
     },
     [](Scene&, INode* fresh) { EXPECT_EQ(WStr(fresh->GetName()), L"LocalName"); }},
    {"Reparent", OverrideParent,
     [](Scene& s) {
       s.local = GetCOREInterface()->CreateObjectNode(new PointHelper);
       s.local->SetName(L"LocalParent");
       s.local->AttachChild(s.crate);
       // The message does not name the new parent, so the attach has to come first: the record can
       // then find the parent on the node.
       Tell(s.crate, REFMSG_KV_NODE_LINKED);
     },
     [](Scene& s, INode* fresh) { EXPECT_EQ(fresh->GetParentNode(), s.local); }},
    {"LocalChild", OverrideChildren,
     [](Scene& s) {
       s.local = GetCOREInterface()->CreateObjectNode(new PointHelper);
       s.local->SetName(L"LocalChild");
       s.crate->AttachChild(s.local);
       // The child has no record of its own here. The crate's record learns of it from the second
       // message, which carries the child as its part.
       Tell(s.local, REFMSG_KV_NODE_LINKED);
       Tell(s.crate, REFMSG_KV_CHILD_LINKED, PartOf(s.local));
     },
     [](Scene& s, INode* fresh) { EXPECT_EQ(s.local->GetParentNode(), fresh); }},
    {"Group", OverrideGrouping,
     [](Scene& s) {
       // Member and open member are separate flags. Both are set, and the check also asks for the
       // head flag, which has to stay off on the fresh copy.
       s.crate->SetGroupMember(TRUE);
       s.crate->SetGroupMemberOpen(TRUE);
       Tell(s.crate, REFMSG_KV_NODE_GROUPED);
     },
     [](Scene&, INode* fresh) {
       EXPECT_TRUE(fresh->IsGroupMember());
       EXPECT_TRUE(fresh->IsOpenGroupMember());
       EXPECT_FALSE(fresh->IsGroupHead());
     }},
    {"Layer", OverrideLayer,
     [](Scene& s) {
       s.layer = GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Local");
       s.layer->AddToLayer(s.crate);
       Tell(s.crate, REFMSG_KV_NODE_LAYER_CHANGED);
     },
     [](Scene& s, INode* fresh) { EXPECT_EQ(fresh->GetLayer(), s.layer); }},
    {"Material", OverrideMaterial,
     [](Scene& s) {
       s.material = new StdMtl;
       s.crate->SetMtl(s.material);
     },
     [](Scene& s, INode* fresh) { EXPECT_EQ(fresh->GetMtl(), s.material); }},
    {"WireColor", OverrideWireColor, [](Scene& s) { s.crate->SetWireColor(0x00123456); },
     [](Scene&, INode* fresh) { EXPECT_EQ(fresh->GetWireColor(), 0x00123456u); }},
    {"Hide", OverrideHidden, [](Scene& s) { s.crate->Hide(TRUE); },
     [](Scene&, INode* fresh) { EXPECT_TRUE(fresh->IsHidden()); }},
    {"Freeze", OverrideFrozen, [](Scene& s) { s.crate->Freeze(TRUE); },
     [](Scene&, INode* fresh) { EXPECT_TRUE(fresh->IsFrozen()); }},
    {"DisplayProps", OverridePropsDisplay,
     [](Scene& s) {
       // One bit stands for several settings, so the row changes three of them. The last sits
       // behind a separate interface, and carrying over only the node's own properties would lose
       // it.
       s.crate->BoxMode(1);
       s.crate->SetVertexColorMapChannel(7);
       dynamic_cast<INodeDisplayExtras*>(s.crate->GetInterface(NODE_DISPLAY_EXTRAS_INTERFACE))->SetNeverDegrade(TRUE);
     },
     [](Scene&, INode* fresh) {
       EXPECT_EQ(fresh->GetBoxMode(), 1);
       EXPECT_EQ(fresh->GetVertexColorMapChannel(), 7);
       EXPECT_TRUE(dynamic_cast<INodeDisplayExtras*>(fresh->GetInterface(NODE_DISPLAY_EXTRAS_INTERFACE))
                       ->GetNeverDegrade());
     }},
    {"RenderProps", OverridePropsRender,
     [](Scene& s) {
       s.crate->SetRenderable(FALSE);
       s.crate->SetGBufID(9);
       s.crate->SetVisibility(0, 0.25f);
       dynamic_cast<INodeGIProperties*>(s.crate->GetInterface(NODE_GI_PROPERTIES_INTERFACE))
           ->SetGIValue(INodeGIProperties::kDirectScale, 3.0f);
     },
     [](Scene&, INode* fresh) {
       EXPECT_EQ(fresh->Renderable(), 0);
       EXPECT_EQ(fresh->GetGBufID(), 9);
       // Exact comparison of floats works here because 0.25 and 3.0 have exact binary forms and
       // are only stored and read back.
       EXPECT_EQ(fresh->GetVisibility(0), 0.25f);
       EXPECT_EQ(dynamic_cast<INodeGIProperties*>(fresh->GetInterface(NODE_GI_PROPERTIES_INTERFACE))
                     ->GetGIValue(INodeGIProperties::kDirectScale),
                 3.0f);
     }},
    {"UserProps", OverridePropsUser,
     [](Scene& s) {
       s.crate->SetUserPropBuffer(MSTR(L"speed = 3"));
       Tell(s.crate, REFMSG_KV_NODE_USER_PROPS);
     },
     [](Scene&, INode* fresh) {
       MSTR text;
       fresh->GetUserPropBuffer(text);
       EXPECT_EQ(text, L"speed = 3");
     }},
    {"BoneProps", OverridePropsBone,
     [](Scene& s) {
       s.crate->SetBoneNodeOnOff(TRUE, 0);
       s.crate->SetBoneAxisFlip(TRUE);
       s.crate->SetBoneAxis(2);
       Tell(s.crate, REFMSG_KV_NODE_BONE_PROPS);
     },
     [](Scene&, INode* fresh) {
       EXPECT_TRUE(fresh->GetBoneNodeOnOff());
       EXPECT_TRUE(fresh->GetBoneAxisFlip());
       EXPECT_EQ(fresh->GetBoneAxis(), 2);
     }},
    // Learned when the record collects before the unload.
    {"ObjectOffset", OverrideObjectOffsetTM, [](Scene& s) { s.crate->SetObjOffsetPos(kOffset); },
     [](Scene&, INode* fresh) { EXPECT_EQ(fresh->GetObjOffsetPos(), kOffset); }},
    {"SkinPose", OverrideSkinPose,
     [](Scene& s) { dynamic_cast<ISkinPose*>(s.crate->GetInterface(SKIN_POSE_INTERFACE))->SetSkinPos(kOffset); },
     [](Scene&, INode* fresh) {
       EXPECT_EQ(dynamic_cast<ISkinPose*>(fresh->GetInterface(SKIN_POSE_INTERFACE))->SkinPos(), kOffset);
     }},
    {"TransformLocks", OverrideTMLocksFlags,
     [](Scene& s) { s.crate->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Z, TRUE); },
     [](Scene&, INode* fresh) {
       EXPECT_TRUE(fresh->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Z));
       // The same axis is tested on the position lock, so a re-apply that locked more than the one
       // rotation axis would be noticed.
       EXPECT_FALSE(fresh->GetTransformLock(INODE_LOCKPOS, INODE_LOCK_Z));
     }},
    {"ExclusionList", OverrideExclList,
     [](Scene& s) {
       s.light = new GenLight;
       GetCOREInterface()->CreateObjectNode(s.light);
       // The link runs from the light to the node: the light's list names the old copy, and the
       // re-apply has to put the fresh one into it. That is why the check searches the light and
       // not the node.
       s.light->GetExclList()->AddNode(s.crate);
       // The unload's exclusion scan hands the light to the record.
       s.record->AddFoundExclLight(s.light);
     },
     [](Scene& s, INode* fresh) { EXPECT_GE(s.light->GetExclList()->FindNode(fresh), 0); }},
    {"RenderElementList", OverrideExclListMisc,
     [](Scene& s) {
       s.holder = new RenderElementHolderB;
       GetCOREInterface()->GetCurRenderElementMgr()->AddRenderElement(s.holder);
       // The 0 selects one of the holder's lists. The same index goes to the record and to the
       // check, so all three speak of the same list.
       AddNodeToHolderList(s.holder, 0, s.crate);
       // The unload's holder scan hands the element to the record.
       s.record->AddFoundExclHolder(s.holder, 0);
     },
     [](Scene& s, INode* fresh) {
       std::unique_ptr<Tab<INode*>> nodes = GetHolderNodeList(s.holder, 0);
       ASSERT_NE(nodes, nullptr);
       // Find answers a position, so 0 is a hit and only a negative result means that the node is
       // absent.
       EXPECT_GE(nodes->Find(fresh), 0);
     }},
    {"SelectionSet", OverrideSelectionSets,
     [](Scene& s) {
       INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
       // The empty set takes index 0 and moves the crate's set to index 1, so a record that always
       // used the first set would fail the check.
       sets->AddNewNamedSelSet(Tab<INode*>{}, L"Empty");
       sets->AddNewNamedSelSet(Tab<INode*>{s.crate}, L"Props");
       // The named-selection-set handler pushes the sets to the records.
       s.record->AddSelectionSet(1);
     },
     [](Scene& s, INode* fresh) {
       Tab<INode*> members;
       ASSERT_TRUE(INamedSelectionSetManager::GetInstance()->GetNamedSelSetList(members, 1));
       // The whole list is compared, so it must hold the fresh copy once and nothing else; an
       // entry left over from the old copy would fail.
       EXPECT_EQ(members, Tab<INode*>{fresh});
       EXPECT_EQ(s.record->TestOverrideFlag(OverrideSelectionSets), 0)
           << "put back once; the sets are learned afresh for the next batch";
       EXPECT_EQ(s.record->GetSelectionSets().Count(), 0);
     }},
};

class RefNodeReapplyTest : public RefNodeFixture, public ::testing::WithParamInterface<OverrideRowCase> {};

TEST_P(RefNodeReapplyTest, TheLocalChangeSetsItsBitAndIsReappliedOntoTheFreshCopy) {
  const OverrideRowCase& row = GetParam();
  Scene scene;
  scene.crate = WriteSource();
  scene.record = KeepRecord(scene.crate);
  // The record has to start without bits, or the exact comparison after the change would blame the
  // row for a bit that was there before.
  ASSERT_EQ(scene.record->GetOverrideFlags(), 0u);

  row.change(scene);
  // These five rows have no bit yet after the change, not even the two that hand a light or a
  // holder to the record. Their bits are expected only after the reload below.
  if (row.bit &
      (OverrideObjectOffsetTM | OverrideSkinPose | OverrideTMLocksFlags | OverrideExclList | OverrideExclListMisc)) {
    EXPECT_EQ(scene.record->TestOverrideFlag(row.bit), 0) << "no message reports this change";
  } else {
    EXPECT_EQ(scene.record->GetOverrideFlags(), row.bit) << "exactly the change's bit";
  }

  // The handle is taken while the node still exists. After the reload the old pointer must not be
  // followed, but a handle can still be looked up and answers null once the node is gone.
  const AnimHandle old = Animatable::GetHandleByAnim(scene.crate);
  INode* fresh = Reload(scene.record);
  ASSERT_NE(fresh, nullptr);
  // The selection-set bit is cleared once the sets are put back, so that row checks the opposite
  // in its own check.
  if (row.bit != OverrideSelectionSets) {
    EXPECT_NE(scene.record->TestOverrideFlag(row.bit), 0);
  }
  // The link is checked from both ends: the record names the fresh node, and a search from the
  // fresh node finds the same record.
  EXPECT_EQ(scene.record->GetNode(), fresh);
  EXPECT_EQ(FindRefNode(fresh), scene.record);
  EXPECT_TRUE(scene.record->IsLoaded());
  EXPECT_EQ(GetCOREInterface()->GetINodeByHandle(old), nullptr) << "the first copy is deleted";
  row.check(scene, fresh);
  // An error that is only written to the listener would not fail the checks above, so its text is
  // searched as well.
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

INSTANTIATE_TEST_SUITE_P(OneChangePerRow, RefNodeReapplyTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<OverrideRowCase>& info) { return info.param.name; });

} // namespace
