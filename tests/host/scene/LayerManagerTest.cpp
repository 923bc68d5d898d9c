// Layers: the default layer, creating, finding, renaming, nesting, putting
// nodes on layers and deleting, each with its notification and undo; new
// nodes on the current layer; layers through scene files, loaded and merged.
#include "SceneFixture.h"
#include "host/support/TestFolder.h"
#include "scene/LayerManager.h"

#include <filesystem>

namespace {

// The tests change layers through the manager and check the result by name, by index, through the
// nodes on a layer and through the notifications sent. The fixture registers one static callback
// for these five codes; it appends each code to told and keeps the latest payload in the other
// fields. Because told only grows, a test clears it just before the steps it wants to check. Edits
// made between Begin and Accept form one undo entry, while edits outside a hold leave none.
constexpr int kLayerCodes[] = {NOTIFY_LAYER_CREATED, NOTIFY_LAYER_DELETED, NOTIFY_LAYER_RENAMED,
                               NOTIFY_LAYER_PARENT_CHANGED, NOTIFY_NODE_LAYER_CHANGED};

class LayerManagerTest : public SceneTest {
protected:
  // Registration follows the base set-up, so whatever that sends is not recorded.
  void SetUp() override {
    SceneTest::SetUp();
    for (int code : kLayerCodes) RegisterNotification(&LayerManagerTest::Record, this, code);
  }
  // The callback is unregistered with the same function, object and code it was registered with,
  // and before the base teardown, so nothing reaches a fixture on its way out. Removing a file
  // that was never saved is no error. The layer count is read last because it checks what the base
  // teardown leaves.
  void TearDown() override {
    for (int code : kLayerCodes) UnRegisterNotification(&LayerManagerTest::Record, this, code);
    std::filesystem::remove(file);
    SceneTest::TearDown();
    EXPECT_EQ(manager->GetLayerCount(), 1) << "a reset leaves the default layer alone";
  }
  // The type behind callParam depends on the code, so a cast is made only under the check for its
  // own code. Payloads are copied, not pointed to, so that a test can read them after the callback
  // has returned.
  static void Record(void* param, NotifyInfo* info) {
    auto* self = static_cast<LayerManagerTest*>(param);
    self->told.push_back(info->intcode);
    if (info->intcode == NOTIFY_NODE_LAYER_CHANGED) self->layerChange = *static_cast<NodeLayerChange*>(info->callParam);
    if (info->intcode == NOTIFY_LAYER_RENAMED) {
      auto* change = static_cast<LayerNameChange*>(info->callParam);
      // Both names go into one string, so renaming Walls to Outer Walls gives "Walls>Outer Walls".
      self->renamed = std::wstring(change->oldName) + L">" + change->newName;
    }
    if (info->intcode == NOTIFY_LAYER_DELETED) {
      // The deleted layer still lives while it is told.
      self->deletedName = static_cast<ILayer*>(info->callParam)->GetName().str();
    }
  }
  // Lists direct children only, in child order; grandchildren are not followed.
  std::vector<std::wstring> Names(ILayer* parent) {
    std::vector<std::wstring> names;
    for (int i = 0; i < parent->GetNumOfChildLayers(); ++i) names.push_back(parent->GetChildLayer(i)->GetName().str());
    return names;
  }
  // Copies the Tab into a vector so that EXPECT_EQ can compare and print it.
  static std::vector<INode*> NodesOf(ILayer* layer) {
    Tab<INode*> tab;
    layer->Nodes(tab);
    return std::vector<INode*>(tab.begin(), tab.end());
  }

  ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
  std::vector<int> told;
  NodeLayerChange layerChange{};
  std::wstring renamed;
  std::wstring deletedName;
  // The running test's name is part of the file name, so tests of this fixture don't overwrite
  // each other's files.
  std::filesystem::path file =
      TestFolder() /
      ("kv_layers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
};

TEST_F(LayerManagerTest, CreateFindRenameAndNestWithNotificationsAndUndo) {
  ILayer* def = manager->GetLayer(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->GetName(), L"0");
  EXPECT_EQ(manager->GetCurrentLayer(), def);

  // Both creations share one hold, so the single undo near the end takes both layers away and one
  // redo brings them back.
  theHold.Begin();
  ILayer* walls = manager->CreateLayer(L"Walls");
  ILayer* doors = manager->CreateLayer(L"Doors");
  theHold.Accept(L"Layers");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(manager->CreateLayer(L"Walls"), nullptr) << "names are unique";
  EXPECT_EQ(manager->CreateLayer(L""), nullptr);
  EXPECT_EQ(manager->GetLayer(L"Doors"), doors);
  EXPECT_EQ(manager->GetLayerCount(), 3);
  // Two codes for four calls: the refused names sent nothing.
  EXPECT_EQ(told, (std::vector<int>{NOTIFY_LAYER_CREATED, NOTIFY_LAYER_CREATED}));

  // The watcher is a dependent of walls, which shows that a rename reaches dependents as a
  // reference message as well as through the notification.
  NodeWatcher watcher(walls);
  told.clear();
  EXPECT_FALSE(walls->SetName(L"Doors"));
  EXPECT_FALSE(walls->SetName(L""));
  EXPECT_FALSE(def->SetName(L"Default")) << "the default layer keeps its name";
  theHold.Begin();
  EXPECT_TRUE(walls->SetName(L"Outer Walls"));
  theHold.Accept(L"Rename");
  EXPECT_EQ(renamed, L"Walls>Outer Walls");
  EXPECT_EQ(manager->GetLayer(L"Outer Walls"), walls);
  EXPECT_EQ(watcher.messages, (std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE}));

  theHold.Begin();
  EXPECT_TRUE(doors->SetParentLayer(walls));
  theHold.Accept(L"Nest");
  EXPECT_FALSE(walls->SetParentLayer(doors)) << "no cycles";
  EXPECT_FALSE(def->SetParentLayer(walls)) << "the default layer stays at the top";
  EXPECT_EQ(doors->GetParentLayer(), walls);
  EXPECT_EQ(Names(walls), (std::vector<std::wstring>{L"Doors"}));
  // The refused renames and parents above left no trace here either.
  EXPECT_EQ(told, (std::vector<int>{NOTIFY_LAYER_RENAMED, NOTIFY_LAYER_PARENT_CHANGED}));

  // The undos run backwards through the entries: first the nesting, then the rename, then the
  // creation of both layers.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(doors->GetParentLayer(), nullptr);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(walls->GetName(), L"Walls");
  EXPECT_EQ(watcher.messages.size(), 2u) << "undoing a rename tells the dependents again";
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(manager->GetLayerCount(), 1);
  EXPECT_EQ(manager->GetLayer(L"Walls"), nullptr);
  ASSERT_TRUE(theHold.Redo());
  // The redo brings back the same object, not a new layer of that name, so pointers held from
  // before stay usable.
  EXPECT_EQ(manager->GetLayer(L"Walls"), walls);
  // The watcher is a local, so it must let go of walls before it goes out of scope.
  watcher.DeleteAllRefsFromMe();
}

TEST_F(LayerManagerTest, NodesGoOnTheCurrentLayerAndMoveWithANotification) {
  ILayer* props = manager->CreateLayer(L"Props");
  ASSERT_TRUE(manager->SetCurrentLayer(L"Props"));
  INode* crate = MakeNode(L"Crate");
  EXPECT_EQ(crate->GetLayer(), props);
  // The node holds its layer in an ordinary reference slot.
  EXPECT_EQ(crate->GetReference(INode::LAYER_REF), props);
  ASSERT_TRUE(manager->SetCurrentLayer(L"0"));
  INode* barrel = MakeNode(L"Barrel");
  EXPECT_EQ(barrel->GetLayer(), manager->GetLayer(0));

  told.clear();
  theHold.Begin();
  EXPECT_TRUE(props->AddToLayer(barrel));
  theHold.Accept(L"Layer");
  EXPECT_EQ(told, (std::vector<int>{NOTIFY_NODE_LAYER_CHANGED}));
  EXPECT_EQ(layerChange.node, barrel);
  EXPECT_EQ(layerChange.oldLayer, manager->GetLayer(0));
  EXPECT_EQ(layerChange.newLayer, props);
  // The default layer has index 0, and Props, created after it, has index 1.
  EXPECT_EQ(layerChange.newLayerIndex, 1);
  EXPECT_EQ(NodesOf(props), (std::vector<INode*>{crate, barrel}));
  // Adding a node to the layer it is already on counts as success, yet sends nothing.
  EXPECT_TRUE(props->AddToLayer(barrel));
  EXPECT_EQ(told.size(), 1u) << "a node already on the layer is not moved again";

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(barrel->GetLayer(), manager->GetLayer(0));
  // Undoing the move puts the layer back without a second notification, so a listener that counts
  // on the code alone misses undo.
  EXPECT_EQ(told.size(), 1u);

  // A deleted node leaves its layer; its undo brings it back.
  theHold.Begin();
  ip->DeleteNode(crate);
  theHold.Accept(L"Delete");
  EXPECT_TRUE(NodesOf(props).empty());
  ASSERT_TRUE(theHold.Undo());
  // Only crate is expected, because barrel's move onto Props was undone above.
  EXPECT_EQ(NodesOf(props), (std::vector<INode*>{crate}));
}

TEST_F(LayerManagerTest, DeletionRefusesWhatMustStayAndTellsTheLayerWhileItLives) {
  ILayer* full = manager->CreateLayer(L"Full");
  ILayer* parent = manager->CreateLayer(L"Parent");
  ILayer* child = manager->CreateLayer(L"Child");
  manager->CreateLayer(L"Current");
  ASSERT_TRUE(child->SetParentLayer(parent));
  full->AddToLayer(MakeNode(L"Box"));
  manager->SetCurrentLayer(L"Current");

  // The five refusals have different reasons: the default layer, a layer with a node, one with a
  // child layer, the current one, and a name that doesn't exist.
  EXPECT_FALSE(manager->DeleteLayer(L"0"));
  EXPECT_FALSE(manager->DeleteLayer(L"Full")) << "it holds a node";
  EXPECT_FALSE(manager->DeleteLayer(L"Parent")) << "it holds a layer";
  EXPECT_FALSE(manager->DeleteLayer(L"Current"));
  EXPECT_FALSE(manager->DeleteLayer(L"Nothing"));

  // The handle is taken first because child may not be touched after the deletion. No hold is
  // open, so no undo record keeps the layer alive.
  const AnimHandle h = H(child);
  told.clear();
  EXPECT_TRUE(manager->DeleteLayer(L"Child"));
  EXPECT_EQ(told, (std::vector<int>{NOTIFY_LAYER_DELETED}));
  EXPECT_EQ(deletedName, L"Child");
  EXPECT_FALSE(Alive(h)) << "nothing else held it";
  EXPECT_EQ(parent->GetNumOfChildLayers(), 0);
  // The same call was refused above; with Child gone nothing stands in its way.
  EXPECT_TRUE(manager->DeleteLayer(L"Parent"));

  // A layer someone keeps can come back.
  ILayer* kept = manager->CreateLayer(L"Kept");
  // This reference is what keeps the layer alive once the manager has let go of it; without it the
  // pointer passed to AddLayer would be stale.
  NodeWatcher keeper(kept);
  EXPECT_TRUE(manager->DeleteLayer(L"Kept"));
  EXPECT_EQ(manager->GetLayer(L"Kept"), nullptr);
  told.clear();
  EXPECT_TRUE(manager->AddLayer(kept));
  EXPECT_FALSE(manager->AddLayer(kept));
  EXPECT_EQ(manager->GetLayer(L"Kept"), kept);
  // One code for two calls: adding a layer that is already there is refused silently.
  EXPECT_EQ(told, (std::vector<int>{NOTIFY_LAYER_CREATED}));
  keeper.DeleteAllRefsFromMe();
}

// Deleted layers leave empty slots behind; the layers by index pass over
// them, in creation order, through undo and redo of the deletions.
TEST_F(LayerManagerTest, LayersByIndexPassOverTheSlotsDeletedLayersLeft) {
  // Every index below the count is dereferenced, so a count that included empty slots would crash
  // here.
  auto namesByIndex = [&] {
    std::vector<std::wstring> names;
    for (int i = 0; i < manager->GetLayerCount(); ++i) names.push_back(manager->GetLayer(i)->GetName().str());
    return names;
  };
  for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) manager->CreateLayer(name);
  theHold.Begin();
  // B leaves a gap in the middle and E one at the end, so both kinds are covered.
  ASSERT_TRUE(manager->DeleteLayer(L"B"));
  ASSERT_TRUE(manager->DeleteLayer(L"E"));
  theHold.Accept(L"Delete");
  EXPECT_EQ(namesByIndex(), (std::vector<std::wstring>{L"0", L"A", L"C", L"D"}));
  // Four layers are left, so index 4 is past the end. D was created into position 4, and a lookup
  // that took the index for a position would wrongly return it.
  EXPECT_EQ(manager->GetLayer(4), nullptr);
  EXPECT_EQ(manager->GetLayer(-1), nullptr);

  ASSERT_TRUE(theHold.Undo());
  // B returns between A and C, not at the end.
  EXPECT_EQ(namesByIndex(), (std::vector<std::wstring>{L"0", L"A", L"B", L"C", L"D", L"E"}));
  ASSERT_TRUE(theHold.Redo());
  // F is created while both gaps exist and must still come last, after D.
  manager->CreateLayer(L"F");
  EXPECT_EQ(namesByIndex(), (std::vector<std::wstring>{L"0", L"A", L"C", L"D", L"F"}));
  manager->Reset();
  EXPECT_EQ(namesByIndex(), (std::vector<std::wstring>{L"0"}));
  manager->CreateLayer(L"G");
  // After a reset the numbering starts afresh, with G directly behind the default layer.
  EXPECT_EQ(namesByIndex(), (std::vector<std::wstring>{L"0", L"G"}));
}

TEST_F(LayerManagerTest, LayersComeBackFromSceneFilesAndMergeIntoLayersOfTheSameName) {
  ILayer* walls = manager->CreateLayer(L"Walls");
  ILayer* doors = manager->CreateLayer(L"Doors");
  doors->SetParentLayer(walls);
  INode* wall = MakeNode(L"Wall");
  INode* door = MakeNode(L"Door");
  walls->AddToLayer(wall);
  doors->AddToLayer(door);
  ip->SaveToFile(file.wstring().c_str());

  // Loading replaces the scene, so the layers are looked up again by name and the old pointers are
  // not used any more.
  ip->LoadFromFile(file.wstring().c_str());
  ILayer* loadedWalls = manager->GetLayer(L"Walls");
  ILayer* loadedDoors = manager->GetLayer(L"Doors");
  ASSERT_NE(loadedWalls, nullptr);
  ASSERT_NE(loadedDoors, nullptr);
  EXPECT_EQ(loadedDoors->GetParentLayer(), loadedWalls);
  EXPECT_EQ(ip->GetINodeByName(L"Door")->GetLayer(), loadedDoors);
  EXPECT_EQ(ip->GetINodeByName(L"Wall")->GetLayer(), loadedWalls);
  EXPECT_EQ(manager->GetLayerCount(), 3) << "the file's default layer is the scene's";

  // Merged again: the nodes join the layers of their names, no layer is added.
  ip->MergeFromFile(file.wstring().c_str());
  EXPECT_EQ(manager->GetLayerCount(), 3);
  // Children 0 and 1 came from the load, 2 and 3 from the merge, in the order they were saved:
  // Wall, then Door.
  ASSERT_EQ(Root()->NumberOfChildren(), 4);
  EXPECT_EQ(Root()->GetChildNode(2)->GetLayer(), loadedWalls);
  EXPECT_EQ(Root()->GetChildNode(3)->GetLayer(), loadedDoors);
  EXPECT_EQ(NodesOf(loadedDoors).size(), 2u);

  // Into a scene without them the file's layers come as they were.
  ip->ResetScene();
  manager->CreateLayer(L"Other");
  ip->MergeFromFile(file.wstring().c_str());
  // The four are the default layer, Other, Walls and Doors; the file's default layer again adds
  // none.
  EXPECT_EQ(manager->GetLayerCount(), 4);
  ASSERT_NE(manager->GetLayer(L"Doors"), nullptr);
  EXPECT_EQ(manager->GetLayer(L"Doors")->GetParentLayer(), manager->GetLayer(L"Walls"));
}

} // namespace
