// The reference layers: merged layers named for the reference after a real
// merge of a scene file, layers the user deletes, renames of reference
// layers, and the removal of the empty ones.
#include "HelperFixture.h"

#include "helper/MergedLayer.h"
#include "helper/ReferenceLayers.h"
#include "noderef/RefNode.h"
#include "util/StepLabels.h"

#include "assets/IAssetManager.h"

#include <vector>

namespace {

// Plays the layer part of a load by hand. A test saves a source scene, makes a helper, lets Merge
// fill records_, then gives both to OrganizeMergedLayers and reads the result from the scene and
// from helper->refLayers. The helper has to be made after SaveSource, which ends by emptying the
// scene.
class ReferenceLayersTest : public HelperFixture {
protected:
  // The source scene: layer Structure (node Hall) with child layer Walls
  // (node Wall), layer Yard (node Ground).
  std::wstring SaveSource() {
    ILayer* structure = Layers()->CreateLayer(L"Structure");
    ILayer* walls = Layers()->CreateLayer(L"Walls");
    walls->SetParentLayer(structure);
    Box(L"Hall", structure);
    Box(L"Wall", walls);
    Box(L"Ground", Layers()->CreateLayer(L"Yard"));
    const std::wstring path = PathOf("source.kvs");
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }

  // Merges path as the load does up to the layers: the scene's layers before
  // the merge, the merged nodes each with a record of helper, and one
  // MergedLayer per layer that holds merged nodes or is a parent of one.
  void Merge(KelvaronsHelper* helper, const std::wstring& path) {
    // Taken before the merge, because each MergedLayer is built against this list to tell a layer
    // the scene already had from one the merge brought in.
    Tab<ILayer*> snapshot;
    for (int i = 0; i < Layers()->GetLayerCount(); ++i) {
      ILayer* layer = Layers()->GetLayer(i);
      snapshot.Append(1, &layer);
    }
    // Nodes already present, such as the helper's own or a local box, are remembered here so that
    // only the merged ones get a record of the helper.
    std::vector<INode*> before;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      before.push_back(node);
      return true;
    });
    GetCOREInterface()->MergeFromFile(path.c_str());
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      if (std::find(before.begin(), before.end(), node) != before.end()) return true;
      helper->AddRefNode(node);
      ILayer* layer = node->GetLayer();
      MergedLayer* record = Record(layer, snapshot);
      record->nodes.Append(1, &node);
      // An ancestor gets a record but not the node: Wall is appended to the record of Walls only,
      // while Structure's record lists just Hall. A parent without nodes of its own would thus
      // have a record with an empty list.
      for (ILayer* parent = layer->GetParentLayer(); parent; parent = parent->GetParentLayer()) Record(parent, snapshot);
      return true;
    });
  }

  // Finds the layer's record or makes it, so nodes on one layer share a single record and a parent
  // reached from several children is not added twice.
  MergedLayer* Record(ILayer* layer, const Tab<ILayer*>& snapshot) {
    if (MergedLayer* found = FindMergedLayer(layer, records_)) return found;
    auto* record = new MergedLayer(layer, snapshot);
    records_.Append(1, &record);
    return record;
  }

  // The Tab holds bare pointers and does not delete what they point to, so the fixture frees the
  // records itself.
  void TearDown() override {
    for (int i = 0; i < records_.Count(); ++i) delete records_[i];
    HelperFixture::TearDown();
  }

  static std::wstring LayerOf(const MCHAR* nodeName) {
    INode* node = GetCOREInterface()->GetINodeByName(nodeName);
    auto* layer = node ? node->GetLayer() : nullptr;
    return layer ? layer->GetName().data() : L"<none>";
  }

  // One "source name=scene name" string per entry, in list order, for example "Walls=House_Walls".
  // An entry whose layer was released has nothing after the equals sign.
  static std::vector<std::wstring> RefLayerNames(KelvaronsHelper* helper) {
    std::vector<std::wstring> names;
    for (int i = 0; i < helper->refLayers.Count(); ++i) {
      const RefLayer* entry = helper->refLayers[i];
      names.push_back(entry->name.data() + std::wstring(L"=") + (entry->layer ? entry->layer->GetName().data() : L""));
    }
    return names;
  }

  // Owned by the fixture. The records point at layers of the current scene, so a test that resets
  // the scene and merges again must empty this first.
  Tab<MergedLayer*> records_;
};

TEST_F(ReferenceLayersTest, WithThePrefixMergedLayersJoinOrBecomeTheReferencesLayers) {
  const std::wstring path = SaveSource();
  KelvaronsHelper* helper = NewHelper(L"House");
  helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, TRUE);
  // This is the very name Walls gets under the prefix, "House" + "_" + "Walls", so the merged
  // layer cannot simply be renamed and its nodes have to join this one.
  ILayer* existing = Layers()->CreateLayer(L"House_Walls");
  Box(L"Local", existing);
  Merge(helper, path);
  // The user had deleted the merged node Ground: the load deletes it again,
  // which leaves its layer without nodes.
  GetCOREInterface()->DeleteNode(GetCOREInterface()->GetINodeByName(L"Ground"));
  // Merge put Ground into Yard's record, so the list is emptied by hand. The record itself stays,
  // and the pass still meets Yard, now with no nodes.
  for (int i = 0; i < records_.Count(); ++i)
    if (records_[i]->name == MSTR(L"Yard")) records_[i]->nodes.ZeroCount();

  OrganizeMergedLayers(helper, records_);

  EXPECT_EQ(LayerOf(L"Hall"), L"House_Structure");
  EXPECT_EQ(LayerOf(L"Wall"), L"House_Walls") << "the merged nodes join the existing layer";
  EXPECT_EQ(LayerOf(L"Local"), L"House_Walls");
  EXPECT_EQ(Layers()->GetLayer(L"Walls"), nullptr) << "the merged layer is deleted";
  EXPECT_EQ(Layers()->GetLayer(L"Yard"), nullptr) << "a merged layer without nodes is deleted";
  // House_Walls was created without a parent, so joining it also has to carry over the nesting
  // from the source file.
  EXPECT_EQ(Layers()->GetLayer(L"House_Walls")->GetParentLayer(), Layers()->GetLayer(L"House_Structure"));
  EXPECT_EQ(RefLayerNames(helper), (std::vector<std::wstring>{L"Structure=House_Structure", L"Walls=House_Walls"}));
  // An entry's layer is held as a reference of the helper as well; the slot RefLayerRefIndex gives
  // for entry i must hold the same layer as the entry.
  for (int i = 0; i < helper->refLayers.Count(); ++i)
    EXPECT_EQ(helper->GetReference(helper->RefLayerRefIndex(i)), helper->refLayers[i]->layer);
}

// A rename with absolute 0 still takes the prefix, so Walls becomes House_Masonry; with absolute 1
// the name stands whole as Masonry. With the prefix off both give Masonry. Structure and Yard have
// no rename and show that one layer's rename leaves the others alone.
TEST_F(ReferenceLayersTest, RenamesAndThePrefixDecideTheNamesOfTheMergedLayers) {
  struct Case {
    bool prefix;
    int absolute; // -1: no rename of Walls
    const wchar_t* walls;
    const wchar_t* structure;
  };
  for (const Case& c : {Case{false, -1, L"Walls", L"Structure"}, Case{false, 0, L"Masonry", L"Structure"},
                        Case{true, 0, L"House_Masonry", L"House_Structure"}, Case{true, 1, L"Masonry", L"House_Structure"},
                        Case{false, 1, L"Masonry", L"Structure"}}) {
    // TearDown runs once, after the last case, so each case clears the scene and the previous
    // records itself; otherwise OrganizeMergedLayers would be handed records of layers from an
    // earlier scene.
    ResetAll();
    for (int i = 0; i < records_.Count(); ++i) delete records_[i];
    records_.ZeroCount();
    const std::wstring path = SaveSource();
    KelvaronsHelper* helper = NewHelper(L"House");
    helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, c.prefix ? TRUE : FALSE);
    if (c.absolute >= 0) {
      auto* rename = new RenamedLayer{MSTR(L"Walls"), MSTR(L"Masonry"), c.absolute};
      helper->renamedLayers.Append(1, &rename);
    }
    Merge(helper, path);
    OrganizeMergedLayers(helper, records_);
    const std::string what = std::string("prefix ") + (c.prefix ? "on" : "off") + ", rename " + std::to_string(c.absolute);
    EXPECT_EQ(LayerOf(L"Wall"), c.walls) << what;
    EXPECT_EQ(LayerOf(L"Hall"), c.structure) << what;
    EXPECT_EQ(LayerOf(L"Ground"), c.prefix ? L"House_Yard" : L"Yard") << what;
    EXPECT_EQ(helper->refLayers.Count(), 3) << what;
  }
}

TEST_F(ReferenceLayersTest, MergedNodesOnALayerThatExistedBeforeMoveToTheReferencesLayer) {
  ILayer* structure = Layers()->CreateLayer(L"Structure");
  Box(L"Hall", structure);
  const std::wstring path = PathOf("source.kvs");
  GetCOREInterface()->SaveToFile(path.c_str());
  ResetAll();
  // Same name as the source's layer, so the merge puts Hall on it beside Shed. Renaming that layer
  // would take the user's own node along, hence only Hall may move.
  ILayer* mine = Layers()->CreateLayer(L"Structure");
  Box(L"Shed", mine);
  KelvaronsHelper* helper = NewHelper(L"House");
  helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, TRUE);
  Merge(helper, path);
  ASSERT_EQ(LayerOf(L"Hall"), L"Structure") << "the merge put the node on the scene's layer";

  OrganizeMergedLayers(helper, records_);
  EXPECT_EQ(LayerOf(L"Hall"), L"House_Structure");
  EXPECT_EQ(LayerOf(L"Shed"), L"Structure") << "the layer keeps its own nodes";
  EXPECT_EQ(RefLayerNames(helper), (std::vector<std::wstring>{L"Structure=House_Structure"}));
}

TEST_F(ReferenceLayersTest, ALayerTheUserDeletesIsReleasedAndDroppedByTheNextPrune) {
  const std::wstring path = SaveSource();
  KelvaronsHelper* helper = NewHelper(L"House");
  Merge(helper, path);
  OrganizeMergedLayers(helper, records_);
  ASSERT_EQ(helper->refLayers.Count(), 3);
  // Counted before the deletion, to show below that the prune gives up exactly one reference slot.
  const int refs = helper->NumRefs();

  GetCOREInterface()->DeleteNode(GetCOREInterface()->GetINodeByName(L"Ground"));
  ASSERT_TRUE(Layers()->DeleteLayer(L"Yard"));
  // Deleting the layer only nulls the entry's pointer. The list keeps its length, so Yard is still
  // entry 2 and its reference index can still be asked for.
  ASSERT_EQ(helper->refLayers.Count(), 3) << "the entry stays until the next prune";
  EXPECT_EQ(helper->refLayers[2]->layer, nullptr);
  EXPECT_EQ(helper->GetReference(helper->RefLayerRefIndex(2)), nullptr);

  PruneRefLayers(helper);
  EXPECT_EQ(RefLayerNames(helper), (std::vector<std::wstring>{L"Structure=Structure", L"Walls=Walls"}));
  EXPECT_EQ(helper->NumRefs(), refs - 1);
}

TEST_F(ReferenceLayersTest, RenamingAReferenceLayerRenamesItInPlaceOnlyWhenItHoldsNothingElse) {
  const std::wstring path = SaveSource();
  KelvaronsHelper* helper = NewHelper(L"House");
  Merge(helper, path);
  OrganizeMergedLayers(helper, records_);
  ILayer* walls = Layers()->GetLayer(L"Walls");
  ILayer* yard = Layers()->GetLayer(L"Yard");

  BOOL merged = FALSE;
  // Null is returned when the layer itself was renamed; otherwise the result is the layer the
  // reference's nodes went to.
  EXPECT_EQ(RenameReferenceLayer(helper, walls, L"Masonry", merged), nullptr);
  EXPECT_EQ(walls->GetName(), MSTR(L"Masonry")) << "only the reference's nodes: renamed in place";
  EXPECT_TRUE(merged);

  // A local node on the layer: the reference's nodes move to a new layer.
  Box(L"Bench", yard);
  ILayer* created = RenameReferenceLayer(helper, yard, L"Garden", merged);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetName(), MSTR(L"Garden"));
  EXPECT_EQ(LayerOf(L"Ground"), L"Garden");
  EXPECT_EQ(LayerOf(L"Bench"), L"Yard");

  // A layer of that name exists: the nodes join it.
  ILayer* existing = Layers()->CreateLayer(L"Walls");
  // The walls pointer now names the layer called Masonry, which left the name Walls free for the
  // new layer. Joining an existing layer returns that layer and sets merged to FALSE.
  EXPECT_EQ(RenameReferenceLayer(helper, walls, L"Walls", merged), existing);
  EXPECT_FALSE(merged);
  EXPECT_EQ(LayerOf(L"Wall"), L"Walls");

  // A layer another reference holds too.
  KelvaronsHelper* other = NewHelper(L"Other");
  auto* entry = new RefLayer{nullptr, MSTR(L"Structure")};
  other->refLayers.Append(1, &entry);
  // The layer is set through ReplaceReference rather than in the entry, so the other helper really
  // holds a reference to it. Structure has no local node, so this second holder alone forces the
  // split.
  other->ReplaceReference(other->RefLayerRefIndex(0), Layers()->GetLayer(L"Structure"));
  ILayer* split = RenameReferenceLayer(helper, Layers()->GetLayer(L"Structure"), L"Frame", merged);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(LayerOf(L"Hall"), L"Frame");
  EXPECT_NE(Layers()->GetLayer(L"Structure"), nullptr);
}

TEST_F(ReferenceLayersTest, EmptyReferenceLayersAreRemovedChildrenFirstAndNeverLeftCurrent) {
  const std::wstring path = SaveSource();
  KelvaronsHelper* helper = NewHelper(L"House");
  Merge(helper, path);
  OrganizeMergedLayers(helper, records_);
  Box(L"Bench", Layers()->GetLayer(L"Yard"));
  // With these gone Walls and Structure are empty, and only Bench still keeps Yard.
  for (const MCHAR* name : {L"Hall", L"Wall", L"Ground"})
    GetCOREInterface()->DeleteNode(GetCOREInterface()->GetINodeByName(name));
  // The layer about to be removed is made current, so the removal also has to switch the scene to
  // the default layer "0".
  ASSERT_TRUE(Layers()->SetCurrentLayer(L"Walls"));

  // The entries stand with Structure before Walls, so a plain walk through the list would meet the
  // parent while its child still exists.
  RemoveEmptyReferenceLayers(helper);
  EXPECT_EQ(Layers()->GetLayer(L"Walls"), nullptr);
  EXPECT_EQ(Layers()->GetLayer(L"Structure"), nullptr) << "its child went first";
  EXPECT_NE(Layers()->GetLayer(L"Yard"), nullptr) << "a layer with a local node stays";
  EXPECT_EQ(Layers()->GetCurrentLayer()->GetName(), MSTR(L"0"));
}

} // namespace

namespace {

// A layer counts as holding nodes only through nodes of the scene's tree:
// its node list leaves out nodes deleted (kept for undo) and nodes under an
// external-reference tree root, and a child layer's nodes count for it.
TEST_F(ReferenceLayersTest, OnlyNodesOfTheScenesTreeKeepALayerFromBeingEmpty) {
  ILayer* structure = Layers()->CreateLayer(L"Structure");
  ILayer* walls = Layers()->CreateLayer(L"Walls");
  walls->SetParentLayer(structure);
  INode* hall = Box(L"Hall", structure);
  EXPECT_TRUE(LayerHasNodes(structure));
  EXPECT_FALSE(LayerHasNodes(walls));

  // Deleting inside a hold keeps the node alive for undo, which is the state in which it must not
  // count for its layer.
  theHold.Begin();
  GetCOREInterface()->DeleteNode(hall);
  theHold.Accept(L"delete");
  EXPECT_FALSE(LayerHasNodes(structure)) << "a deleted node kept for undo";
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(LayerHasNodes(structure)) << "the node the undo brought back";
  ASSERT_TRUE(theHold.Redo());
  EXPECT_FALSE(LayerHasNodes(structure));

  INode* root = GetCOREInterface()->GetRootNode();
  using namespace MaxSDK::AssetManagement;
  ASSERT_TRUE(root->AddNewXRefFile(IAssetManager::GetInstance()->GetAsset(L"PARK", kXRefAsset), FALSE, TRUE));
  INode* parked = Box(L"Parked", walls);
  // The file just added is the last one, hence count - 1. Hall is deleted at this point, so Parked
  // alone decides the answers below.
  root->GetXRefTree(root->GetXRefFileCount() - 1)->AttachChild(parked, FALSE);
  EXPECT_FALSE(LayerHasNodes(structure)) << "a node under a tree root of its own";
  root->AttachChild(parked, FALSE);
  // Parked lies on Walls, yet the question is about Structure: a parent with no nodes of its own
  // is not empty while a child layer has some.
  EXPECT_TRUE(LayerHasNodes(structure)) << "a child layer's node";
  EXPECT_FALSE(LayerHasNodes(nullptr));
}

TEST_F(ReferenceLayersTest, ALayerErrorNamesTheLayerBeingRenamedAndTheLastStep) {
  ILayer* walls = Layers()->CreateLayer(L"Walls");
  Tab<ILayer*> snapshot;
  // Walls is in the snapshot and one node is appended below, which is what gives "existed: 1,
  // numNodes: 1" in the message.
  snapshot.Append(1, &walls);
  MergedLayer record(walls, snapshot);
  INode* wall = Box(L"Wall", walls);
  record.nodes.Append(1, &wall);
  const MAXException inner(L"layer manager refused", 0);
  try {
    ThrowLayerError(L"Error Monitoring Layers", &record, StepLayersRenaming, &inner);
  } catch (const MAXException& e) {
    const std::wstring text = e.ErrorMessage().data();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // It stops at the bracket, and the text after it is matched separately.
    EXPECT_EQ(text.rfind(L"Error Monitoring Layers\nLayer Crashed: Walls (", 0), 0u) << WStr(text).ToUTF8();
    EXPECT_NE(text.find(L"), existed: 1, numNodes: 1\nLastOperation: "), std::wstring::npos);
    EXPECT_NE(text.find(L"\n\nlayer manager refused"), std::wstring::npos);
  }
  try {
    // With neither a record nor an inner exception the message must leave out the layer line
    // altogether.
    ThrowLayerError(L"Unknown Error Monitoring Layers", nullptr, StepLayersMonitored);
  } catch (const MAXException& e) {
    EXPECT_EQ(std::wstring(e.ErrorMessage().data()).find(L"Layer Crashed"), std::wstring::npos);
  }
}

} // namespace
