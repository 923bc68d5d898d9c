// The node-record learning table shared by the learning tests: one local change
// of a merged node per row, made as a user makes it (through the host's node
// setters, with what the scene handlers send where the host itself tells the
// node's dependents nothing), and the override bit it must set; and the
// fixture the rows run in.
#pragma once

#include "RefNodeFixture.h"

#include "mtl/StdMtl.h"
#include "noderef/RefNodeProperties.h"
#include "objects/LightObject.h"
#include "scene/LayerManager.h"
#include "scene/NamedSelSetManager.h"
#include "scene/RenderElementHolders.h"
#include "util/ExclusionBookkeeping.h"

#include <functional>
#include <ostream>
#include <vector>

// What a row works on: the merged node "Crate", its record, and a local node
// "Shelf" that rows link it to.
struct LearningScene {
  INode* node = nullptr;
  RefNode* record = nullptr;
  INode* shelf = nullptr;
};

struct LearningRow {
  const char* name;
  // The local change; the value it leaves on the node is the one a re-target
  // must bring back.
  std::function<void(LearningScene&)> change;
  DWORD bit;
  // Whether undoing the change takes the bit back.
  bool undoable;
  // Whether the record learns it live (else at the next collect).
  bool live;
  // Whether the change still shows on the node after a re-target onto a
  // fresh copy (checked by that row's own check).
  std::function<bool(LearningScene&)> survives;
};

inline void PrintTo(const LearningRow& row, std::ostream* os) { *os << row.name; }

inline ILayerManager* Layers() { return GetCOREInterface13()->GetLayerManager(); }
inline INode* SceneNode(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

inline std::vector<LearningRow> LearningRows() {
  auto display = [](INode* n) { return GetDisplayControl(n); };
  auto gi = [](INode* n) { return GetGIProperties(n); };
  return {
      {"Rename",
       [](LearningScene& s) {
         s.node->SetName(L"Barrel");
         s.record->SetOverriddenName(MSTR(L"Barrel"));
       },
       OverrideName, true, true, [](LearningScene& s) { return WStr(s.node->GetName()) == L"Barrel"; }},
      {"Reparent",
       [](LearningScene& s) {
         s.shelf->AttachChild(s.node);
         Tell(s.node, REFMSG_KV_NODE_LINKED);
       },
       OverrideParent, true, true, [](LearningScene& s) { return s.node->GetParentNode() == s.shelf; }},
      {"LocalChild",
       [](LearningScene& s) {
         INode* local = GetCOREInterface()->CreateObjectNode(new BoxObject);
         local->SetName(L"Lid");
         s.node->AttachChild(local);
         Tell(local, REFMSG_KV_NODE_LINKED);
         Tell(s.node, REFMSG_KV_CHILD_LINKED, PartOf(local));
       },
       OverrideChildren, true, true,
       [](LearningScene& s) { return s.node->NumberOfChildren() == 1 && WStr(s.node->GetChildNode(0)->GetName()) == L"Lid"; }},
      {"Group",
       [](LearningScene& s) {
         s.node->SetGroupMember(TRUE);
         Tell(s.node, REFMSG_KV_NODE_GROUPED);
       },
       OverrideGrouping, true, true, [](LearningScene& s) { return s.node->IsGroupMember() != 0; }},
      {"Layer",
       [](LearningScene& s) {
         ILayer* layer = Layers()->GetLayer(L"Props");
         if (!layer) layer = Layers()->CreateLayer(L"Props");
         layer->AddToLayer(s.node);
         Tell(s.node, REFMSG_KV_NODE_LAYER_CHANGED);
       },
       OverrideLayer, true, true, [](LearningScene& s) { return s.node->GetLayer() && s.node->GetLayer()->GetName() == L"Props"; }},
      {"Material", [](LearningScene& s) { s.node->SetMtl(new StdMtl); }, OverrideMaterial, true, true,
       [](LearningScene& s) { return s.node->GetMtl() != nullptr; }},
      {"WireColor", [](LearningScene& s) { s.node->SetWireColor(0x000000FF); }, OverrideWireColor, false, true,
       [](LearningScene& s) { return s.node->GetWireColor() == 0x000000FF; }},
      {"Hide", [](LearningScene& s) { s.node->Hide(TRUE); }, OverrideHidden, true, true,
       [](LearningScene& s) { return s.node->IsHidden() != 0; }},
      {"Freeze", [](LearningScene& s) { s.node->Freeze(TRUE); }, OverrideFrozen, true, true,
       [](LearningScene& s) { return s.node->IsFrozen() != 0; }},
      {"DisplaySwitch", [](LearningScene& s) { s.node->BoxMode(1); }, OverridePropsDisplay, true, true,
       [](LearningScene& s) { return s.node->GetBoxMode() != 0; }},
      {"DisplayValue", [](LearningScene& s) { s.node->SetVertexColorMapChannel(7); }, OverridePropsDisplay, true, true,
       [](LearningScene& s) { return s.node->GetVertexColorMapChannel() == 7; }},
      {"DisplayExtras", [](LearningScene& s) { GetDisplayExtras(s.node)->SetNeverDegrade(TRUE); }, OverridePropsDisplay,
       true, true, [](LearningScene& s) { return GetDisplayExtras(s.node)->GetNeverDegrade() != 0; }},
      {"DisplayByLayer", [display](LearningScene& s) { display(s.node)->SetDisplayByLayer(TRUE); }, OverridePropsDisplay,
       true, true, [display](LearningScene& s) { return display(s.node)->GetDisplayByLayer() != 0; }},
      // The display-properties notification sets the bit without undo.
      {"DisplayNotification",
       [](LearningScene& s) {
         s.node->SetCVertMode(1);
         Tell(s.node, REFMSG_KV_NODE_DISPLAY_PROPS);
       },
       OverridePropsDisplay, true, true, [](LearningScene& s) { return s.node->GetCVertMode() != 0; }},
      {"RenderSwitch", [](LearningScene& s) { s.node->SetRenderable(FALSE); }, OverridePropsRender, true, true,
       [](LearningScene& s) { return s.node->Renderable() == 0; }},
      {"RenderInt", [](LearningScene& s) { s.node->SetGBufID(5); }, OverridePropsRender, true, true,
       [](LearningScene& s) { return s.node->GetGBufID() == 5; }},
      {"RenderFloat", [](LearningScene& s) { s.node->SetVisibility(0, 0.25f); }, OverridePropsRender, true, true,
       [](LearningScene& s) { return s.node->GetVisibility(0) == 0.25f; }},
      {"GISwitch", [gi](LearningScene& s) { gi(s.node)->SetGISwitch(INodeGIProperties::kExcluded, TRUE); },
       OverridePropsRender, true, true,
       [gi](LearningScene& s) { return gi(s.node)->GetGISwitch(INodeGIProperties::kExcluded) != 0; }},
      {"GIValue", [gi](LearningScene& s) { gi(s.node)->SetGIValue(INodeGIProperties::kDirectScale, 2.5f); },
       OverridePropsRender, true, true,
       [gi](LearningScene& s) { return gi(s.node)->GetGIValue(INodeGIProperties::kDirectScale) == 2.5f; }},
      {"GIRefineSteps", [gi](LearningScene& s) { gi(s.node)->SetGINbRefineSteps(4); }, OverridePropsRender, true, true,
       [gi](LearningScene& s) { return gi(s.node)->GetGINbRefineSteps() == 4; }},
      {"RenderByLayer", [display](LearningScene& s) { display(s.node)->SetGIByLayer(TRUE); }, OverridePropsRender, true,
       true, [display](LearningScene& s) { return display(s.node)->GetGIByLayer() != 0; }},
      {"UserProps",
       [](LearningScene& s) {
         s.node->SetUserPropBuffer(MSTR(L"weight = 3"));
         Tell(s.node, REFMSG_KV_NODE_USER_PROPS);
       },
       OverridePropsUser, true, true, [](LearningScene& s) {
         MSTR text;
         s.node->GetUserPropBuffer(text);
         return text == L"weight = 3";
       }},
      {"Bone",
       [](LearningScene& s) {
         s.node->SetBoneNodeOnOff(TRUE, 0);
         s.node->SetBoneAxis(2);
         Tell(s.node, REFMSG_KV_NODE_BONE_PROPS);
       },
       OverridePropsBone, true, true,
       [](LearningScene& s) { return s.node->GetBoneNodeOnOff() && s.node->GetBoneAxis() == 2; }},
      // The batch opening pushes the sets to the records of their members.
      {"SelectionSet",
       [](LearningScene& s) {
         Tab<INode*> members;
         members.Append(s.node);
         INamedSelectionSetManager::GetInstance()->AddNewNamedSelSet(members, L"Crates");
         s.record->AddSelectionSet(0);
       },
       OverrideSelectionSets, true, true,
       [](LearningScene& s) { return INamedSelectionSetManager::GetInstance()->GetNamedSelSetItem(0, 0) == s.node; }},
      // Learned by comparison when the record collects.
      {"ObjectOffset", [](LearningScene& s) { s.node->SetObjOffsetPos(Point3(0.0f, 0.0f, 5.0f)); },
       OverrideObjectOffsetTM, true, false,
       [](LearningScene& s) { return s.node->GetObjOffsetPos() == Point3(0.0f, 0.0f, 5.0f); }},
      {"SkinPose", [](LearningScene& s) { GetSkinPose(s.node)->SetSkinPos(Point3(1.0f, 2.0f, 3.0f)); },
       OverrideSkinPose, true, false,
       [](LearningScene& s) { return GetSkinPose(s.node)->SkinPos() == Point3(1.0f, 2.0f, 3.0f); }},
      {"TransformLocks", [](LearningScene& s) { s.node->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Z, TRUE); },
       OverrideTMLocksFlags, true, false,
       [](LearningScene& s) { return s.node->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Z) != 0; }},
      {"UserPropsCompared", [](LearningScene& s) { s.node->SetUserPropString(MSTR(L"tag"), MSTR(L"local")); },
       OverridePropsUser, true, false, [](LearningScene& s) { return s.node->UserPropExists(MSTR(L"tag")) != 0; }},
      // The unload's exclusion scan reports the light; the collect records it.
      // The light is a local object that uses the node: the node has local
      // dependents.
      {"ExclusionList",
       [](LearningScene& s) {
         auto* light = new GenLight(OMNI_LIGHT);
         GetCOREInterface()->CreateObjectNode(light)->SetName(L"Lamp");
         light->GetExclList()->AddNode(s.node);
         RecordLightExclusions(nullptr);
       },
       OverrideExclList | HasLocalDependents, false, false, [](LearningScene& s) {
         auto* light = dynamic_cast<GenLight*>(SceneNode(L"Lamp")->GetObjectRef());
         return light->GetExclList()->FindNode(s.node) >= 0;
       }},
      {"ExclusionHolder",
       [](LearningScene& s) {
         auto* holder = new RenderElementHolderA;
         GetCOREInterface()->GetCurRenderElementMgr()->AddRenderElement(holder);
         holder->GetNodeList(1)->AddNode(s.node);
         RecordHolderExclusions(nullptr);
       },
       OverrideExclListMisc, false, false, [](LearningScene& s) {
         auto* holder =
             dynamic_cast<RenderElementHolder*>(GetCOREInterface()->GetCurRenderElementMgr()->GetRenderElement(0));
         return holder->GetNodeList(1)->FindNode(s.node) >= 0 && holder->GetNodeList(0)->Count() == 0;
       }},
  };
}

// The source file's "Crate" with its record, and a local node "Shelf", in a
// scene without named selection sets and render elements.
class RefNodeLearningFixture : public RefNodeFixture {
protected:
  void SetUp() override {
    RefNodeFixture::SetUp();
    // The scene's sets and render elements outlive a plain scene reset.
    INamedSelectionSetManager::GetInstance()->ResetNamedSelSets();
    GetCOREInterface()->GetCurRenderElementMgr()->RemoveAllRenderElements();
    scene_.node = WriteSource();
    scene_.record = KeepRecord(scene_.node);
    scene_.shelf = GetCOREInterface()->CreateObjectNode(new BoxObject);
    scene_.shelf->SetName(L"Shelf");
    ASSERT_EQ(scene_.record->GetOverrideFlags(), 0u);
  }

  // The change as the row makes it, and the collect for the rows learned by
  // comparison.
  void Learn(const LearningRow& row) {
    row.change(scene_);
    if (!row.live) scene_.record->Collect();
  }

  DWORD Flags() const { return scene_.record->GetOverrideFlags(); }

  LearningScene scene_;
};
