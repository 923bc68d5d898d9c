// What a scene file keeps for the scene itself besides its nodes: layers
// (empty ones too, in the manager's order, with their parents), named
// selection sets, render elements and the nodes the viewports look through.
// An open brings them back in place of the scene's own; a merge takes only
// the nodes and what they reference.
#include "SceneFileFixture.h"
#include "io/ChunkWriter.h"
#include "io/SceneFileFormat.h"
#include "scene/LayerManager.h"
#include "scene/NamedSelSetManager.h"
#include "scene/RenderElementHolders.h"
#include "scene/ViewExp.h"
#include "win/Interface7.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class SceneDataFile : public SceneFileFixture {
protected:
  void SetUp() override {
    SceneFileFixture::SetUp();
    ReplaceScene();
  }
  void TearDown() override {
    ReplaceScene();
    SceneFileFixture::TearDown();
  }

  // A reset as the user's command makes it: the scene-wide services empty
  // themselves after it.
  static void ReplaceScene() {
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    GetCOREInterface()->ResetScene();
    BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
  }

  static std::vector<std::wstring> LayerNames() {
    std::vector<std::wstring> names;
    ILayerManager* mgr = GetCOREInterface13()->GetLayerManager();
    for (int i = 0; i < mgr->GetLayerCount(); ++i) names.push_back(mgr->GetLayer(i)->GetName().str());
    return names;
  }
  static std::vector<std::wstring> SetMembers(int set) {
    std::vector<std::wstring> names;
    for (int i = 0; i < Sets()->GetNamedSelSetItemCount(set); ++i) names.push_back(Sets()->GetNamedSelSetItem(set, i)->GetName());
    return names;
  }
  static INamedSelectionSetManager* Sets() { return INamedSelectionSetManager::GetInstance(); }
  static IRenderElementMgr* Elements() { return GetCOREInterface()->GetCurRenderElementMgr(); }
  static ViewExp* View(int i) { return GetCOREInterface7()->GetViewExpByIndex(i); }
  // Each viewport's node as "camera name" / "spot name" / "-".
  static std::vector<std::wstring> Views() {
    std::vector<std::wstring> views;
    for (int i = 0; i < Interface7::kViewCount; ++i) {
      if (INode* c = View(i)->GetViewCamera()) views.push_back(std::wstring(L"camera ") + c->GetName());
      else if (INode* s = View(i)->GetViewSpot()) views.push_back(std::wstring(L"spot ") + s->GetName());
      else views.push_back(L"-");
    }
    return views;
  }

  // A scene with an empty layer, an empty nested pair of layers, a layer
  // with a node, two named sets, a render element listing a node, and
  // viewports looking through both nodes.
  void BuildScene() {
    ILayerManager* mgr = GetCOREInterface13()->GetLayerManager();
    mgr->CreateLayer(L"Empty");
    ILayer* parent = mgr->CreateLayer(L"Parent");
    mgr->CreateLayer(L"Child")->SetParentLayer(parent);
    INode* a = MakeNode(L"A");
    INode* b = MakeNode(L"B");
    mgr->CreateLayer(L"Used")->AddToLayer(a);
    Sets()->AddNewNamedSelSet(Tab<INode*>{b, a}, L"Pair");
    Sets()->AddNewNamedSelSet(Tab<INode*>{}, L"None");
    auto* holder = new RenderElementHolderB();
    holder->GetNodeList(0)->AddNode(b);
    Elements()->AddRenderElement(holder);
    View(0)->SetViewCamera(a);
    View(2)->SetViewSpot(b);
  }
};

// A file of node objects, the first alone in the node tree, with the scene
// chunk sceneData writes.
std::vector<BYTE> CraftSceneFile(const std::function<void(ChunkWriter&)>& sceneData, int nodeObjects = 1) {
  using namespace SceneFileFormat;
  ChunkWriter w;
  w.BeginChunk(kObjectTable);
  for (int i = 0; i < nodeObjects; ++i) {
    w.BeginChunk(kObject);
    w.BeginChunk(kObjectClass);
    w.PutU32(BASENODE_CLASS_ID);
    w.PutU32(NODE_CLASS_ID.PartA());
    w.PutU32(NODE_CLASS_ID.PartB());
    w.PutWString(L"Node");
    w.EndChunk();
    w.EndChunk();
  }
  w.EndChunk();
  w.BeginChunk(kSceneData);
  sceneData(w);
  w.EndChunk();
  w.BeginChunk(kNodeTree);
  w.PutU32(1);
  w.PutI32(0);
  w.PutI32(-1);
  w.EndChunk();
  std::vector<BYTE> bytes(std::begin(kMagic), std::end(kMagic));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(kVersion >> (8 * i)));
  bytes.insert(bytes.end(), w.Bytes().begin(), w.Bytes().end());
  return bytes;
}

// A scene chunk a file must be refused for, and what the refusal says.
struct RefusedFileCase {
  const char* name;
  std::function<void(ChunkWriter&)> sceneData;
  const char* expected;
};

TEST_F(SceneDataFile, AnOpenBringsBackLayersSetsAndRenderElements) {
  BuildScene();
  GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
  ReplaceScene();
  // What the scene has before the open goes.
  View(1)->SetViewCamera(MakeNode(L"Stale"));
  GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Stale");
  Sets()->AddNewNamedSelSet(Tab<INode*>{MakeNode(L"Old")}, L"Stale");
  Elements()->AddRenderElement(new RenderElementHolderC());

  GetCOREInterface()->LoadFromFile(Path("scene.kvs").c_str());
  EXPECT_THAT(LayerNames(), ElementsAre(L"0", L"Empty", L"Parent", L"Child", L"Used"));
  ILayerManager* mgr = GetCOREInterface13()->GetLayerManager();
  EXPECT_EQ(mgr->GetLayer(L"Child")->GetParentLayer(), mgr->GetLayer(L"Parent"));
  INode* a = GetCOREInterface()->GetINodeByName(L"A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetLayer(), mgr->GetLayer(L"Used"));

  ASSERT_EQ(Sets()->GetNumNamedSelSets(), 2);
  EXPECT_STREQ(Sets()->GetNamedSelSetName(0), L"Pair");
  EXPECT_THAT(SetMembers(0), ElementsAre(L"B", L"A"));
  EXPECT_STREQ(Sets()->GetNamedSelSetName(1), L"None");
  EXPECT_EQ(Sets()->GetNamedSelSetItemCount(1), 0);

  ASSERT_EQ(Elements()->NumRenderElements(), 1);
  auto* holder = dynamic_cast<RenderElementHolderB*>(Elements()->GetRenderElement(0));
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->GetNodeList(0)->Count(), 1);
  EXPECT_EQ((*holder->GetNodeList(0))[0], GetCOREInterface()->GetINodeByName(L"B"));
  EXPECT_THAT(Views(), ElementsAre(L"camera A", L"-", L"spot B", L"-"));

  // Saving the opened scene again writes the same file.
  GetCOREInterface()->SaveToFile(Path("again.kvs").c_str());
  EXPECT_EQ(ReadBytes(Path("again.kvs")), ReadBytes(Path("scene.kvs")));
}

TEST_F(SceneDataFile, AMergeTakesOnlyTheNodesAndWhatTheyReference) {
  BuildScene();
  GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
  ReplaceScene();
  INode* mine = MakeNode(L"Mine");
  Sets()->AddNewNamedSelSet(Tab<INode*>{mine}, L"Mine");
  View(1)->SetViewCamera(mine);

  GetCOREInterface()->MergeFromFile(Path("scene.kvs").c_str());
  EXPECT_THAT(TopLevelNames(), ElementsAre(L"Mine", L"A", L"B"));
  EXPECT_THAT(LayerNames(), ElementsAre(L"0", L"Used"));
  ASSERT_EQ(Sets()->GetNumNamedSelSets(), 1);
  EXPECT_STREQ(Sets()->GetNamedSelSetName(0), L"Mine");
  EXPECT_EQ(Elements()->NumRenderElements(), 0);
  EXPECT_THAT(Views(), ElementsAre(L"-", L"camera Mine", L"-", L"-"));
}

// A view through a node deleted before the save, or one that saved nodes
// leave out, looks through nothing after the open.
TEST_F(SceneDataFile, AViewThroughANodeTheFileDoesNotHoldOpensEmpty) {
  INode* kept = MakeNode(L"Kept");
  INode* left = MakeNode(L"Left");
  View(0)->SetViewCamera(left);
  View(3)->SetViewSpot(kept);
  INodeTab chosen{kept};
  GetCOREInterface()->SaveNodes(&chosen, Path("nodes.kvs").c_str());
  GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
  GetCOREInterface()->DeleteNode(left);
  GetCOREInterface()->SaveToFile(Path("without.kvs").c_str());

  GetCOREInterface()->LoadFromFile(Path("scene.kvs").c_str());
  EXPECT_THAT(Views(), ElementsAre(L"camera Left", L"-", L"-", L"spot Kept"));
  GetCOREInterface()->LoadFromFile(Path("without.kvs").c_str());
  EXPECT_THAT(Views(), ElementsAre(L"-", L"-", L"-", L"spot Kept"));
  // Saved nodes keep no scene chunk: an open of them shows nothing.
  GetCOREInterface()->LoadFromFile(Path("nodes.kvs").c_str());
  EXPECT_THAT(Views(), ElementsAre(L"-", L"-", L"-", L"-"));
}

// A file with no scene chunk (as every file was before it existed) opens as
// before: the layers its nodes use, no sets, no render elements.
TEST_F(SceneDataFile, AFileWithoutTheSceneChunkOpensAsBefore) {
  INode* a = MakeNode(L"A");
  MakeNode(L"B");
  GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Used")->AddToLayer(a);
  Sets()->AddNewNamedSelSet(Tab<INode*>{a}, L"Set");
  View(0)->SetViewCamera(a);
  GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
  std::vector<BYTE> bytes = ReadBytes(Path("scene.kvs"));
  // Cut the scene chunk out: its header id is the first top-level id after
  // the object table, whose length the header after the preamble gives.
  const std::size_t tableAt = SceneFileFormat::kPreambleSize;
  auto u32 = [&](std::size_t at) {
    return ULONG(bytes[at]) | ULONG(bytes[at + 1]) << 8 | ULONG(bytes[at + 2]) << 16 | ULONG(bytes[at + 3]) << 24;
  };
  const std::size_t sceneAt = tableAt + 6 + (u32(tableAt + 2) & 0x7FFFFFFF);
  ASSERT_EQ(bytes[sceneAt] | bytes[sceneAt + 1] << 8, SceneFileFormat::kSceneData);
  const std::size_t sceneEnd = sceneAt + 6 + (u32(sceneAt + 2) & 0x7FFFFFFF);
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(sceneAt), bytes.begin() + static_cast<std::ptrdiff_t>(sceneEnd));
  WriteBytes(Path("old.kvs"), bytes);
  ReplaceScene();

  GetCOREInterface()->LoadFromFile(Path("old.kvs").c_str());
  EXPECT_THAT(TopLevelNames(), ElementsAre(L"A", L"B"));
  EXPECT_THAT(LayerNames(), ElementsAre(L"0", L"Used"));
  EXPECT_EQ(Sets()->GetNumNamedSelSets(), 0);
  EXPECT_EQ(Elements()->NumRenderElements(), 0);
  EXPECT_THAT(Views(), ElementsAre(L"-", L"-", L"-", L"-"));
  EXPECT_TRUE(GetHostLog().Entries().empty());
}

TEST_F(SceneDataFile, ABrokenSceneChunkIsRefusedBeforeTheSceneHearsOfIt) {
  using namespace SceneFileFormat;
  const RefusedFileCase cases[] = {
      {"layer out of range",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneLayers);
         w.PutU32(1);
         w.PutI32(3);
         w.EndChunk();
       },
       "entry 0 is object 3, but the table holds 1 objects"},
      {"a node listed as a layer",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneLayers);
         w.PutU32(1);
         w.PutI32(0);
         w.EndChunk();
       },
       "entry 0 is object 0, which is not a layer"},
      {"a count past the chunk",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneRenderElements);
         w.PutU32(1000);
         w.EndChunk();
       },
       "1000 entries do not fit in the chunk"},
      {"a set member out of range",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneNamedSelSet);
         w.PutWString(L"Set");
         w.PutU32(1);
         w.PutI32(-1);
         w.EndChunk();
       },
       "entry 0 is object -1"},
      {"a viewport entry out of range",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneViewports);
         w.PutU32(1);
         w.PutI32(-1);
         w.PutI32(-2);
         w.EndChunk();
       },
       "entry 1 is object -2"},
      {"more viewports than the chunk holds",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneViewports);
         w.PutU32(0x40000000);
         w.EndChunk();
       },
       "1073741824 viewports do not fit in the chunk"},
  };
  for (const RefusedFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("bad.kvs"), CraftSceneFile(c.sceneData));
    broadcasts.clear();
    try {
      GetCOREInterface()->LoadFromFile(Path("bad.kvs").c_str());
      ADD_FAILURE() << "a broken scene chunk was read";
    } catch (const MAXException& e) {
      EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr(c.expected));
      EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("chunk 0x0030"));
    }
    EXPECT_TRUE(broadcasts.empty());
  }
}

TEST_F(SceneDataFile, SetsAndViewsHoldNodesOfTheTreeOnly) {
  using namespace SceneFileFormat;
  // Object 1 is a node outside the tree.
  const RefusedFileCase cases[] = {
      {"a set member",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneNamedSelSet);
         w.PutWString(L"Set");
         w.PutU32(2);
         w.PutI32(0);
         w.PutI32(1);
         w.EndChunk();
       },
       "named selection set \"Set\" holds object 1, which is not in the node tree"},
      {"a viewport's spot",
       [](ChunkWriter& w) {
         w.BeginChunk(kSceneViewports);
         w.PutU32(2);
         w.PutI32(-1);
         w.PutI32(-1);
         w.PutI32(0);
         w.PutI32(1);
         w.EndChunk();
       },
       "viewport 2 looks through object 1, which is not in the node tree"},
  };
  for (const RefusedFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("bad.kvs"), CraftSceneFile(c.sceneData, 2));
    try {
      GetCOREInterface()->LoadFromFile(Path("bad.kvs").c_str());
      ADD_FAILURE() << "a file naming a node outside its tree was read";
    } catch (const MAXException& e) {
      EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr(c.expected));
    }
  }
}

} // namespace
