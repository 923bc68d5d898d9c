// The name prefix end to end: a reference to a real scene file is loaded,
// then UseNamePrefix is switched and the helper's node renamed as a user
// does, each inside an undoable operation; the merged nodes, materials and
// reference layers follow, the user's own names stay, and undo and redo
// bring the names back with the setting.
#include "LoadFixture.h"

#include "helper/RefLayer.h"
#include "helper/RenamedLayer.h"
#include "noderef/RefNodeOverride.h"

namespace {

using Names = std::vector<std::wstring>;

class NamePrefixTest : public LoadFixture {
protected:
  // The plug-in initialised as the host does it, so the helper hears its
  // node being renamed.
  void SetUp() override {
    ASSERT_EQ(LibInitialize(), TRUE);
    LoadFixture::SetUp();
  }
  static ILayerManager* Layers() { return GetCOREInterface13()->GetLayerManager(); }

  // Every layer's name but the default layer's.
  static Names LayerNames() {
    Names names;
    for (int i = 1; i < Layers()->GetLayerCount(); ++i) names.push_back(Layers()->GetLayer(i)->GetName().str());
    return names;
  }
  static std::wstring MtlName(const MCHAR* node) {
    INode* n = Node(node);
    return n && n->GetMtl() ? n->GetMtl()->GetName().str() : L"(none)";
  }
  static void SetPrefix(KelvaronsHelper* helper, BOOL on) {
    theHold.Begin();
    helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, on);
    theHold.Accept(L"Name Prefix");
  }
  static void RenameNode(INode* node, const MCHAR* name) {
    theHold.Begin();
    node->SetName(name);
    theHold.Accept(L"Rename");
  }
};

TEST_F(NamePrefixTest, SwitchingThePrefixRenamesNodesMaterialsAndLayersAndUndoFollows) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  const Names bare{L"House_Ref", L"House", L"Wall", L"Door", L"Ground"};
  const Names prefixed{L"House_Ref", L"House_Ref_House", L"House_Ref_Wall", L"House_Ref_Door", L"House_Ref_Ground"};
  ASSERT_EQ(NodeNames(), bare);

  SetPrefix(helper, TRUE);
  EXPECT_EQ(NodeNames(), prefixed);
  EXPECT_EQ(MtlName(L"House_Ref_House"), L"House_Ref_Tiles");
  EXPECT_EQ(MtlName(L"House_Ref_Wall"), L"House_Ref_Brick");
  EXPECT_EQ(LayerNames(), (Names{L"House_Ref_Structure", L"House_Ref_Walls"}));
  ILayer* walls = Layers()->GetLayer(L"House_Ref_Walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->GetParentLayer(), Layers()->GetLayer(L"House_Ref_Structure"));
  EXPECT_EQ(Node(L"House_Ref_Door")->GetLayer(), walls);
  EXPECT_EQ(helper->namePrefixCache, 1);
  EXPECT_EQ(GetOperationState(), Idle);
  // The pass's renames are not the user's: nothing is learnt, nothing else
  // lands on the undo stack than the switch itself.
  for (const MCHAR* name : {L"House_Ref_House", L"House_Ref_Wall"}) {
    RefNode* record = FindRefNode(Node(name));
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->TestOverrideFlag(RefNodeOverride::OverrideName)) << WStr(name).ToUTF8();
  }
  EXPECT_TRUE(helper->renamedLayers.Count() == 0);
  EXPECT_EQ(theHold.UndoCount(), 1);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(helper->GetParamInt(PB_USE_NAME_PREFIX), 0);
  EXPECT_EQ(helper->namePrefixCache, 0);
  EXPECT_EQ(NodeNames(), bare);
  EXPECT_EQ(MtlName(L"Wall"), L"Brick");
  EXPECT_EQ(LayerNames(), (Names{L"Structure", L"Walls"}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(NodeNames(), prefixed);
  EXPECT_EQ(LayerNames(), (Names{L"House_Ref_Structure", L"House_Ref_Walls"}));

  SetPrefix(helper, FALSE);
  EXPECT_EQ(NodeNames(), bare);
  EXPECT_EQ(MtlName(L"House"), L"Tiles");
  EXPECT_EQ(LayerNames(), (Names{L"Structure", L"Walls"}));
  EXPECT_EQ(Layers()->GetLayer(L"Walls")->GetParentLayer(), Layers()->GetLayer(L"Structure"));
}

TEST_F(NamePrefixTest, RenamingTheHelperNodeMovesThePrefixAndKeepsTheUsersNames) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, TRUE);
  ASSERT_TRUE(LoadReference(helper));
  ASSERT_EQ(NodeNames(), (Names{L"House_Ref", L"House_Ref_House", L"House_Ref_Wall", L"House_Ref_Door",
                                L"House_Ref_Ground"}));
  // The user's names: one under the prefix, one whole; a layer under the
  // prefix and one whole.
  RenameNode(Node(L"House_Ref_Wall"), L"House_Ref_BigWall");
  RenameNode(Node(L"House_Ref_Door"), L"Entrance");
  Layers()->GetLayer(L"House_Ref_Walls")->SetName(L"House_Ref_Props");
  Layers()->GetLayer(L"House_Ref_Structure")->SetName(L"Frame");
  const Names before{L"House_Ref", L"House_Ref_House", L"House_Ref_BigWall", L"Entrance", L"House_Ref_Ground"};
  ASSERT_EQ(NodeNames(), before);

  INode* helperNode = Node(L"House_Ref");
  RenameNode(helperNode, L"Barn");
  EXPECT_EQ(NodeNames(), (Names{L"Barn", L"Barn_House", L"Barn_BigWall", L"Entrance", L"Barn_Ground"}));
  EXPECT_EQ(MtlName(L"Barn_House"), L"Barn_Tiles");
  EXPECT_EQ(MtlName(L"Entrance"), L"Barn_Brick");
  EXPECT_EQ(LayerNames(), (Names{L"Frame", L"Barn_Props"}));
  EXPECT_EQ(Node(L"Entrance")->GetLayer(), Layers()->GetLayer(L"Barn_Props"));
  ASSERT_EQ(helper->renamedLayers.Count(), 2);
  EXPECT_EQ(GetOperationState(), Idle);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(NodeNames(), before);
  EXPECT_EQ(MtlName(L"House_Ref_House"), L"House_Ref_Tiles");
  EXPECT_EQ(LayerNames(), (Names{L"Frame", L"House_Ref_Props"}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(NodeNames(), (Names{L"Barn", L"Barn_House", L"Barn_BigWall", L"Entrance", L"Barn_Ground"}));

  // With the prefix off a rename of the helper's node changes no other name.
  SetPrefix(helper, FALSE);
  const Names off{L"Barn", L"House", L"BigWall", L"Entrance", L"Ground"};
  EXPECT_EQ(NodeNames(), off);
  EXPECT_EQ(LayerNames(), (Names{L"Frame", L"Props"}));
  RenameNode(helperNode, L"Shed");
  EXPECT_EQ(NodeNames(), (Names{L"Shed", L"House", L"BigWall", L"Entrance", L"Ground"}));
  EXPECT_EQ(LayerNames(), (Names{L"Frame", L"Props"}));
}

TEST_F(NamePrefixTest, LayersThatEndUpWithOneNameShareItAndTheEmptiedOneGoes) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, TRUE);
  ASSERT_TRUE(LoadReference(helper));
  // The parent layer gets a whole name of the user's, the nested one the
  // same name under the prefix: without the prefix both are "Core".
  Layers()->GetLayer(L"House_Ref_Structure")->SetName(L"Core");
  Layers()->GetLayer(L"House_Ref_Walls")->SetName(L"House_Ref_Core");
  SetPrefix(helper, FALSE);
  EXPECT_EQ(LayerNames(), (Names{L"Core"}));
  ILayer* core = Layers()->GetLayer(L"Core");
  for (const MCHAR* name : {L"House", L"Wall", L"Door"}) EXPECT_EQ(Node(name)->GetLayer(), core) << WStr(name).ToUTF8();
  ASSERT_EQ(helper->refLayers.Count(), 2);
  EXPECT_EQ(helper->refLayers[0]->layer, core);
  EXPECT_EQ(helper->refLayers[1]->layer, core);
}

TEST_F(NamePrefixTest, PrefixedNamesAndTheUsersLayerNamesSurviveAReload) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  SetPrefix(helper, TRUE);
  RenameNode(Node(L"House_Ref"), L"Barn");
  Layers()->GetLayer(L"Barn_Walls")->SetName(L"Barn_Props");
  Layers()->GetLayer(L"Barn_Structure")->SetName(L"Frame");

  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(NodeNames(), (Names{L"Barn", L"Barn_House", L"Barn_Wall", L"Barn_Door", L"Barn_Ground"}));
  EXPECT_EQ(MtlName(L"Barn_Wall"), L"Barn_Brick");
  ASSERT_NE(Layers()->GetLayer(L"Frame"), nullptr);
  EXPECT_EQ(Node(L"Barn_House")->GetLayer(), Layers()->GetLayer(L"Frame"));
  EXPECT_EQ(Node(L"Barn_Door")->GetLayer(), Layers()->GetLayer(L"Barn_Props"));
  EXPECT_EQ(Layers()->GetLayer(L"Barn_Props")->GetParentLayer(), Layers()->GetLayer(L"Frame"));
}

} // namespace
