// The load end to end: a helper referencing a real scene file on disk is
// loaded, and the scene, its records, layers and material library are
// checked as a user would; then the failures: files that cannot be merged,
// the open scene file itself, and a merge that fails half way.
#include "LoadFixture.h"

#include "objects/IDerivedObject.h"
#include "notify/Notify.h"
#include "helper/BatchBracket.h"
#include "helper/MergeReferenceFile.h"
#include "helper/RenamedLayer.h"
#include "records/RefMaterial.h"
#include "win/PromptLine.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace {

using Names = std::vector<std::wstring>;

BOOL DuplicateLayerOption() {
  return GetCOREInterface13()->GetLayerManager()->GetDuplicateLayerWithoutSameHierarchyOnMerge();
}
void SetDuplicateLayerOption(BOOL on) {
  GetCOREInterface13()->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(on, FALSE);
}

// Records the helpers that the load's own broadcasts name.
struct LoadBroadcasts {
  LoadBroadcasts() {
    RegisterNotification(Record, this, NOTIFY_KV_PRE_LOAD);
    RegisterNotification(Record, this, NOTIFY_KV_POST_LOAD);
  }
  ~LoadBroadcasts() {
    UnRegisterNotification(Record, this, NOTIFY_KV_PRE_LOAD);
    UnRegisterNotification(Record, this, NOTIFY_KV_POST_LOAD);
  }
  static void Record(void* param, NotifyInfo* info) {
    static_cast<LoadBroadcasts*>(param)->codes.push_back(info->intcode);
  }
  std::vector<int> codes;
};

class LoadReferenceTest : public LoadFixture {};

TEST_F(LoadReferenceTest, MergesHierarchyMaterialsLayersAndModifiersWithRecords) {
  const std::wstring source = SaveSource();
  SetDuplicateLayerOption(FALSE);
  KelvaronsHelper* helper = NewHelper(source);

  ASSERT_TRUE(LoadReference(helper));
  EXPECT_EQ(helper->loaded, 1);
  EXPECT_EQ(NodeNames(), (Names{L"House_Ref", L"House", L"Wall", L"Door", L"Ground"}));
  INode* house = Node(L"House");
  INode* wall = Node(L"Wall");
  INode* door = Node(L"Door");
  EXPECT_EQ(wall->GetParentNode(), house);
  EXPECT_EQ(door->GetParentNode(), wall);

  // One record per merged node, none for the helper's own node.
  ASSERT_EQ(helper->refNodes.Count(), 4);
  for (const MCHAR* name : {L"House", L"Wall", L"Door", L"Ground"}) {
    RefNode* record = FindRefNode(Node(name));
    ASSERT_NE(record, nullptr) << WStr(name).ToUTF8();
    EXPECT_EQ(record->GetOwner(), helper);
    EXPECT_EQ(record->GetRecordName(), MSTR(name));
  }
  EXPECT_EQ(FindRefNode(Node(L"House_Ref")), nullptr);

  // The shared material stays one instance with one record; both join the
  // library under their own names.
  ASSERT_NE(wall->GetMtl(), nullptr);
  EXPECT_EQ(wall->GetMtl(), door->GetMtl());
  EXPECT_EQ(helper->refMaterials.Count(), 2);
  EXPECT_NE(FindRefBase(wall->GetMtl()), nullptr);
  EXPECT_NE(FindRefBase(house->GetMtl()), nullptr);
  EXPECT_EQ(LibraryNames(), (Names{L"Tiles", L"Brick"}));

  auto* derived = dynamic_cast<IDerivedObject*>(wall->GetObjectRef());
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->NumModifiers(), 1);

  ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
  ILayer* structure = layers->GetLayer(L"Structure");
  ILayer* walls = layers->GetLayer(L"Walls");
  ASSERT_NE(structure, nullptr);
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->GetParentLayer(), structure);
  EXPECT_EQ(house->GetLayer(), structure);
  EXPECT_EQ(door->GetLayer(), walls);
  EXPECT_EQ(Node(L"Ground")->GetLayer(), layers->GetLayer(0));
  EXPECT_EQ(helper->refLayers.Count(), 2);

  // What the merge set aside is back; the load leaves nothing to undo.
  EXPECT_EQ(helper->GetReference(KelvaronsHelper::SCENE_MTL_REF), nullptr);
  EXPECT_FALSE(DuplicateLayerOption());
  EXPECT_NE(helper->fileTime.dwLowDateTime | helper->fileTime.dwHighDateTime, 0u);
  EXPECT_EQ(GetPromptLineText(), MSTR(L"Reference Loaded"));
  EXPECT_EQ(GetOperationState(), Idle);

  // A loaded helper does not load again.
  LoadBroadcasts told;
  EXPECT_FALSE(LoadReference(helper));
  EXPECT_TRUE(told.codes.empty());
  EXPECT_EQ(NodeNames().size(), 5u);
}

TEST_F(LoadReferenceTest, MergedMaterialWhoseNameTheLibraryHasTakesTheNextNumber) {
  const std::wstring source = SaveSource();
  INode* shed = Box(L"Shed");
  StdMtl* ownBrick = Material(L"Brick");
  shed->SetMtl(ownBrick);
  GetCOREInterface()->GetSceneMtls()->Add(ownBrick);
  // The next number is taken too; a name of another stem is no clash.
  for (const wchar_t* name : {L"Brick001", L"Bricks002"}) {
    StdMtl* own = Material(name);
    Box(name)->SetMtl(own);
    GetCOREInterface()->GetSceneMtls()->Add(own);
  }

  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  Mtl* merged = Node(L"Wall")->GetMtl();
  ASSERT_NE(merged, ownBrick);
  EXPECT_EQ(merged->GetName(), MSTR(L"Brick002"));
  EXPECT_EQ(ownBrick->GetName(), MSTR(L"Brick"));
  EXPECT_EQ(LibraryNames(), (Names{L"Brick", L"Brick001", L"Bricks002", L"Tiles", L"Brick002"}));
  auto* record = dynamic_cast<RefMaterial*>(FindRefBase(merged));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetName(), MSTR(L"Brick")) << "the record keeps the file's name to match the next load";
  EXPECT_EQ(record->GetOverriddenName(), MSTR(L"Brick002")) << "and learns the library's";
  EXPECT_EQ(FindRefBase(ownBrick), nullptr);
}

// Two merged materials of one name are still two materials: each gets a
// record of its own, on the first load and on a reload.
TEST_F(LoadReferenceTest, MergedMaterialsOfOneNameKeepARecordEach) {
  Box(L"Left")->SetMtl(Material(L"Brick"));
  Box(L"Right")->SetMtl(Material(L"Brick"));
  const std::wstring source = PathOf("bricks.kvs");
  GetCOREInterface()->SaveToFile(source.c_str());
  ResetAll();
  KelvaronsHelper* helper = NewHelper(source);
  for (const bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "reload" : "load");
    ASSERT_TRUE(reload ? helper->Reload() : LoadReference(helper));
    Mtl* left = Node(L"Left")->GetMtl();
    Mtl* right = Node(L"Right")->GetMtl();
    ASSERT_NE(left, right);
    RefBase* leftRecord = FindRefBase(left);
    RefBase* rightRecord = FindRefBase(right);
    ASSERT_NE(leftRecord, nullptr);
    ASSERT_NE(rightRecord, nullptr);
    EXPECT_NE(leftRecord, rightRecord);
    EXPECT_EQ(helper->refMaterials.Count(), 2);
    Names library = LibraryNames();
    std::sort(library.begin(), library.end());
    EXPECT_EQ(library, (Names{L"Brick", L"Brick001"})) << "one entry each, under names of their own";
  }
}

// Every scene layer as "name<parent", sorted.
Names LayerLines() {
  Names lines;
  ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
  for (int i = 0; i < layers->GetLayerCount(); ++i) {
    ILayer* layer = layers->GetLayer(i);
    ILayer* parent = layer->GetParentLayer();
    lines.push_back(std::wstring(layer->GetName().data()) + L"<" + (parent ? parent->GetName().data() : L""));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A reference whose parent layer and child layer were both renamed: the load
// and every reload give the renamed layers alone, nested as in the file, with
// no merged layer left over beside them.
TEST_F(LoadReferenceTest, RenamedParentAndChildLayersLeaveNoMergedLayerBehind) {
  const std::wstring source = SaveSource();
  for (const bool prefix : {false, true}) {
    SCOPED_TRACE(prefix ? "name prefix" : "no prefix");
    ResetAll();
    KelvaronsHelper* helper = NewHelper(source);
    helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, prefix ? TRUE : FALSE);
    for (auto [from, to] : {std::pair{L"Structure", L"Frame"}, std::pair{L"Walls", L"Masonry"}}) {
      auto* rename = new RenamedLayer{MSTR(from), MSTR(to), 0};
      helper->renamedLayers.Append(1, &rename);
    }
    const std::wstring frame = prefix ? L"House_Ref_Frame" : L"Frame";
    const std::wstring masonry = prefix ? L"House_Ref_Masonry" : L"Masonry";
    const Names expected{L"0<", frame + L"<", masonry + L"<" + frame};
    ASSERT_TRUE(LoadReference(helper));
    EXPECT_EQ(LayerLines(), expected) << "load";
    for (int reload = 1; reload <= 2; ++reload) {
      ASSERT_TRUE(helper->Reload());
      EXPECT_EQ(LayerLines(), expected) << "reload " << reload;
      for (int i = 0; i < helper->refNodes.Count(); ++i) {
        INode* node = helper->refNodes[i]->GetNode();
        ASSERT_NE(node, nullptr);
        const std::wstring name = helper->refNodes[i]->GetRecordName().data();
        const std::wstring layer = node->GetLayer()->GetName().data();
        if (name == L"House") {
          EXPECT_EQ(layer, frame);
        } else if (name == L"Door") {
          EXPECT_EQ(layer, masonry);
        }
      }
    }
  }
}

TEST_F(LoadReferenceTest, MergedNodesKeepNamesThatSceneNodesHave) {
  const std::wstring source = SaveSource();
  INode* ownWall = Box(L"Wall");
  INode* ownGround = Box(L"Ground");
  KelvaronsHelper* helper = NewHelper(source);

  ASSERT_TRUE(LoadReference(helper));
  EXPECT_EQ(NodeNames(), (Names{L"Wall", L"Ground", L"House_Ref", L"House", L"Wall", L"Door", L"Ground"}));
  EXPECT_EQ(FindRefNode(ownWall), nullptr);
  EXPECT_EQ(FindRefNode(ownGround), nullptr);
  EXPECT_EQ(helper->refNodes.Count(), 4);
  INode* house = Node(L"House");
  ASSERT_EQ(house->NumberOfChildren(), 1);
  RefNode* mergedWall = FindRefNode(house->GetChildNode(0));
  ASSERT_NE(mergedWall, nullptr);
  EXPECT_EQ(mergedWall->GetOwner(), helper);
}

// A file that cannot be merged leaves the scene as it was, apart from the
// helper's node: the helper stays unloaded, the file time is cleared, the
// load's end is still broadcast, and the listener and prompt name the file.
TEST_F(LoadReferenceTest, MissingOrCorruptFileFailsCleanly) {
  const std::wstring source = SaveSource();
  std::ifstream in(std::filesystem::path(source), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  struct Case {
    const char* what;
    std::string bytes; // none: the file is missing
  };
  const Case cases[] = {
      {"missing", ""},
      {"not a scene file", "KVSCENE but nothing more"},
      {"cut short", whole.substr(0, whole.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetAll();
    the_listener->ClearText();
    const std::wstring file = PathOf("broken.kvs");
    std::filesystem::remove(std::filesystem::path(file));
    if (!c.bytes.empty()) std::ofstream(std::filesystem::path(file), std::ios::binary) << c.bytes;
    INode* shed = Box(L"Shed");
    StdMtl* brick = Material(L"Brick");
    shed->SetMtl(brick);
    GetCOREInterface()->GetSceneMtls()->Add(brick);
    SetDuplicateLayerOption(TRUE);

    KelvaronsHelper* helper = NewHelper(file);
    LoadBroadcasts told;
    EXPECT_FALSE(LoadReference(helper));
    EXPECT_EQ(told.codes, (std::vector<int>{NOTIFY_KV_PRE_LOAD, NOTIFY_KV_POST_LOAD}));
    EXPECT_EQ(helper->loaded, 0);
    EXPECT_EQ(helper->fileTime.dwLowDateTime | helper->fileTime.dwHighDateTime, 0u);
    EXPECT_EQ(NodeNames(), (Names{L"Shed", L"House_Ref"}));
    EXPECT_EQ(LibraryNames(), Names{L"Brick"});
    EXPECT_EQ(GetCOREInterface13()->GetLayerManager()->GetLayerCount(), 1);
    EXPECT_TRUE(DuplicateLayerOption());
    EXPECT_EQ(helper->GetReference(KelvaronsHelper::SCENE_MTL_REF), nullptr);
    EXPECT_EQ(GetOperationState(), Idle);
    const std::wstring listener = the_listener->Text();
    EXPECT_NE(listener.find(file), std::wstring::npos) << WStr(listener.c_str()).ToUTF8();
    EXPECT_EQ(std::count(listener.begin(), listener.end(), L'\n'), 1) << "one line";
    EXPECT_NE(GetPromptLineText().str().find(file), std::wstring::npos);
  }
}

// The records learn nothing, transfer and rebuild as a load wants, and
// the IK guard stays off, only while the state is Loading: the merge sees
// that state whether the batch the load opens works or a pre-process
// listener fails, and the state the load found is back afterwards.
TEST_F(LoadReferenceTest, TheMergeRunsInLoadingEvenWhenTheBatchFailsToOpen) {
  const std::wstring source = SaveSource();
  struct Probe {
    static void OnAdded(void* seen, NotifyInfo*) {
      if (IsReferenceMergeRunning()) static_cast<std::vector<OperationState>*>(seen)->push_back(GetOperationState());
    }
    static void Fail(void*, NotifyInfo*) { throw MAXException(L"pre-process listener failed", 0); }
  };
  for (const bool listenerFails : {false, true}) {
    SCOPED_TRACE(listenerFails ? "a pre-process listener fails" : "the batch opens");
    ResetAll();
    KelvaronsHelper* helper = NewHelper(source);
    std::vector<OperationState> seen;
    RegisterNotification(Probe::OnAdded, &seen, NOTIFY_SCENE_ADDED_NODE);
    if (listenerFails) RegisterNotification(Probe::Fail, nullptr, NOTIFY_KV_PRE_PROCESS);
    const BOOL loaded = LoadReference(helper);
    UnRegisterNotification(Probe::Fail, nullptr, NOTIFY_KV_PRE_PROCESS);
    UnRegisterNotification(Probe::OnAdded, &seen, NOTIFY_SCENE_ADDED_NODE);

    EXPECT_TRUE(loaded);
    EXPECT_EQ(seen, std::vector<OperationState>(4, Loading)) << "one per merged node";
    EXPECT_EQ(GetOperationState(), Idle);
  }
}

// The open scene file is refused however its path is spelled; with dialogs
// the circular-dependency message says so once.
TEST_F(LoadReferenceTest, ReferenceToTheOpenSceneFileIsRefused) {
  std::filesystem::create_directories(dir_ / "sub");
  Box(L"Shed");
  const std::wstring scene = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(scene.c_str());
  const std::wstring spelled = (dir_ / "sub" / ".." / "." / "scene.kvs").wstring();

  for (bool quiet : {true, false}) {
    SCOPED_TRACE(quiet ? "quiet" : "dialogs");
    UIService::Get().SetQuietMode(quiet);
    UIService::Get().ClearRecords();
    KelvaronsHelper* helper = NewHelper(spelled, quiet ? L"Quiet_Ref" : L"Loud_Ref");
    EXPECT_FALSE(LoadReference(helper));
    EXPECT_EQ(helper->loaded, 0);
    EXPECT_EQ(NodeNames().front(), L"Shed");
    EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"Shed"), Node(L"Shed"));
    EXPECT_EQ(helper->refNodes.Count(), 0);
    const auto& records = UIService::Get().Records();
    if (quiet) {
      EXPECT_TRUE(records.empty());
    } else {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].caption, L"Error");
      EXPECT_EQ(records[0].text, L"There is a circular scene dependency. The Kelvaron file " + scene + L" was not loaded.");
    }
  }
  EXPECT_EQ(NodeNames(), (Names{L"Shed", L"Quiet_Ref", L"Loud_Ref"}));
}

// A merge that fails after the scene material library was set aside puts the
// library and the duplicate-layer option back and lets the library go; the
// load reports the failure and deletes what the host had added.
TEST_F(LoadReferenceTest, MergeFailingHalfWayRestoresLibraryAndLayerOption) {
  const std::wstring source = SaveSource();
  INode* shed = Box(L"Shed");
  StdMtl* brick = Material(L"Brick");
  shed->SetMtl(brick);
  GetCOREInterface()->GetSceneMtls()->Add(brick);
  SetDuplicateLayerOption(TRUE);
  KelvaronsHelper* helper = NewHelper(source);

  // Fails the merge itself; nodes the failure path makes afterwards pass.
  struct Thrower {
    static void OnAdded(void*, NotifyInfo*) {
      if (IsReferenceMergeRunning()) throw MAXException(L"node handler failed", 0);
    }
  };
  RegisterNotification(Thrower::OnAdded, nullptr, NOTIFY_SCENE_ADDED_NODE);
  const BOOL loaded = LoadReference(helper);
  UnRegisterNotification(Thrower::OnAdded, nullptr, NOTIFY_SCENE_ADDED_NODE);

  EXPECT_FALSE(loaded);
  EXPECT_EQ(helper->loaded, 0);
  EXPECT_EQ(NodeNames(), (Names{L"Shed", L"House_Ref"})) << "what the host added is deleted";
  EXPECT_EQ(LibraryNames(), Names{L"Brick"});
  EXPECT_TRUE(DuplicateLayerOption());
  EXPECT_EQ(helper->GetReference(KelvaronsHelper::SCENE_MTL_REF), nullptr);
  EXPECT_EQ(GetOperationState(), Idle);
  for (INode* node : {shed, Node(L"House_Ref")}) EXPECT_EQ(node->GetAProp(0x9663DFA5), nullptr) << "no mark stays";
}

// The library is set aside for the merge with the entries nodes use; one
// whose last node is deleted while the merge runs goes with it, and only the
// others come back.
TEST_F(LoadReferenceTest, MaterialFreedWhileMergingIsNotPutBack) {
  const std::wstring source = SaveSource();
  StdMtl* slate = Material(L"Slate");
  INode* shed = Box(L"Shed");
  shed->SetMtl(slate);
  StdMtl* stone = Material(L"Stone");
  Box(L"Barn")->SetMtl(stone);
  for (StdMtl* mtl : {slate, stone}) GetCOREInterface()->GetSceneMtls()->Add(mtl);
  const AnimHandle slateHandle = Animatable::GetHandleByAnim(slate);
  KelvaronsHelper* helper = NewHelper(source);

  struct Deleter {
    static void OnAdded(void* param, NotifyInfo*) {
      INode* doomed = std::exchange(*static_cast<INode**>(param), nullptr);
      if (doomed) GetCOREInterface()->DeleteNode(doomed);
    }
  };
  INode* doomed = shed;
  RegisterNotification(Deleter::OnAdded, &doomed, NOTIFY_SCENE_ADDED_NODE);
  const BOOL loaded = LoadReference(helper);
  UnRegisterNotification(Deleter::OnAdded, &doomed, NOTIFY_SCENE_ADDED_NODE);

  ASSERT_TRUE(loaded);
  EXPECT_EQ(doomed, nullptr) << "the node went while the merge ran";
  EXPECT_EQ(Animatable::GetAnimByHandle(slateHandle), nullptr) << "its material went with it";
  EXPECT_EQ(LibraryNames(), (Names{L"Stone", L"Tiles", L"Brick"}));
}

// A reference file's nested references merge while the outer merge runs. The
// inner merge must leave the user's duplicate-layer option to the outer one
// (which puts it back), and its marks must not disturb the outer merge's.
TEST_F(LoadReferenceTest, MergeInsideAMergeKeepsTheUsersLayerOption) {
  Box(L"Inner");
  const std::wstring inner = PathOf("inner.kvs");
  GetCOREInterface()->SaveToFile(inner.c_str());
  ResetAll();
  const std::wstring outer = SaveSource("outer.kvs");
  Box(L"Shed");
  SetDuplicateLayerOption(TRUE);
  KelvaronsHelper* outerHelper = NewHelper(outer);
  KelvaronsHelper* innerHelper = NewHelper(inner, L"Inner_Ref");

  struct Nested {
    KelvaronsHelper* helper = nullptr;
    std::wstring path;
    bool ran = false;
    BOOL merged = FALSE;
    Tab<INode*> nodes;
    int depth = 0;
    static void OnAdded(void* param, NotifyInfo*) {
      auto* self = static_cast<Nested*>(param);
      if (self->ran) return;
      self->ran = true;
      self->depth = GetMergeStack().Count();
      self->merged = MergeReferenceFile(self->helper, MSTR(self->path.c_str()), self->nodes);
    }
  } nested;
  nested.helper = innerHelper;
  nested.path = inner;
  RegisterNotification(Nested::OnAdded, &nested, NOTIFY_SCENE_ADDED_NODE);
  const BOOL loaded = LoadReference(outerHelper);
  UnRegisterNotification(Nested::OnAdded, &nested, NOTIFY_SCENE_ADDED_NODE);

  ASSERT_TRUE(loaded);
  EXPECT_EQ(nested.depth, 1) << "the inner merge ran inside the outer one";
  EXPECT_TRUE(nested.merged);
  ASSERT_EQ(nested.nodes.Count(), 1);
  EXPECT_EQ(std::wstring(nested.nodes[0]->GetName()), L"Inner");
  EXPECT_TRUE(DuplicateLayerOption()) << "the user's choice is back";
  EXPECT_EQ(FindRefNode(Node(L"Shed")), nullptr) << "a scene node stays no merged node";
  EXPECT_EQ(outerHelper->refNodes.Count(), 5) << "the outer merge's nodes and what merged inside it";
}

// The merged nodes are the nodes the merge added and left in the scene, in
// the order of the scene tree, whatever happened to them while the merge ran;
// the records follow that order.
TEST_F(LoadReferenceTest, MergedNodesAreWhatTheMergeLeftInTreeOrder) {
  enum class Fate { Kept, Deleted, MovedUnderSceneNode };
  struct Case {
    const char* what;
    Fate fate;
    Names records;
    Names scene;
  };
  const Case cases[] = {
      {"kept", Fate::Kept, {L"House", L"Wall", L"Door", L"Ground"},
       {L"Shed", L"House_Ref", L"House", L"Wall", L"Door", L"Ground"}},
      {"deleted while merging", Fate::Deleted, {L"House", L"Wall", L"Door"},
       {L"Shed", L"House_Ref", L"House", L"Wall", L"Door"}},
      {"moved under a scene node", Fate::MovedUnderSceneNode, {L"Ground", L"House", L"Wall", L"Door"},
       {L"Shed", L"Ground", L"House_Ref", L"House", L"Wall", L"Door"}},
  };
  const std::wstring source = SaveSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetAll();
    INode* shed = Box(L"Shed");
    KelvaronsHelper* helper = NewHelper(source);
    struct Handler {
      Fate fate;
      INode* shed;
      static void OnAdded(void* param, NotifyInfo* info) {
        auto* self = static_cast<Handler*>(param);
        auto* node = static_cast<INode*>(info->callParam);
        if (!IsReferenceMergeRunning() || std::wstring(node->GetName()) != L"Ground") return;
        if (self->fate == Fate::Deleted) GetCOREInterface()->DeleteNode(node);
        if (self->fate == Fate::MovedUnderSceneNode) self->shed->AttachChild(node, 0);
      }
    } handler{c.fate, shed};
    RegisterNotification(Handler::OnAdded, &handler, NOTIFY_SCENE_ADDED_NODE);
    const BOOL loaded = LoadReference(helper);
    UnRegisterNotification(Handler::OnAdded, &handler, NOTIFY_SCENE_ADDED_NODE);

    ASSERT_TRUE(loaded);
    Names records;
    for (RefNode* record : helper->refNodes) records.push_back(record->GetRecordName().str());
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(NodeNames(), c.scene);
    EXPECT_EQ(FindRefNode(shed), nullptr) << "a scene node stays no merged node";
  }
}

// Names the user deleted stay deleted: the merged nodes of those names go
// again and get no record; the names stay listed for the next load.
TEST_F(LoadReferenceTest, MergedNodesTheUserDeletedAreDeletedAgain) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  for (const MCHAR* name : {L"Door", L"Ground"}) {
    MSTR* kept = new MSTR(name);
    helper->NodesToDelete.Append(1, &kept);
  }

  ASSERT_TRUE(LoadReference(helper));
  EXPECT_EQ(NodeNames(), (Names{L"House_Ref", L"House", L"Wall"}));
  EXPECT_EQ(helper->refNodes.Count(), 2);
  EXPECT_EQ(helper->NodesToDelete.Count(), 2);
  EXPECT_EQ(helper->refMaterials.Count(), 2) << "Door's material is Wall's too";
}

} // namespace
