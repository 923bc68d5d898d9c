// The scene save end to end: a loaded reference is written to a real scene
// file, which is then read back into an empty scene to see what the file
// holds; the live scene must be as it was before the save.
#include "LoadFixture.h"

#include "helper/SceneSave.h"
#include "noderef/RefNodeOverride.h"
#include "objects/IDerivedObject.h"
#include "plugins/RigTransformControl.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "scene/DummyObject.h"
#include "util/SessionFlags.h"
#include "util/Settings.h"
#include "win/SaveRequired.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

using Names = std::vector<std::wstring>;

// What a save must leave as it found it: every node with its parent, and
// every record of the helper with its node, loaded state and overrides.
struct SceneState {
  std::map<std::wstring, std::wstring> parentOf;
  std::vector<std::tuple<INode*, BOOL, DWORD>> records;
  bool operator==(const SceneState&) const = default;
};

void PrintTo(const SceneState& state, std::ostream* os) {
  for (const auto& [name, parent] : state.parentOf) *os << WStr(name).ToUTF8() << "<" << WStr(parent).ToUTF8() << " ";
  for (const auto& [node, loaded, flags] : state.records)
    *os << "[" << (node ? WStr(node->GetName()).ToUTF8() : "-") << " " << loaded << " " << std::hex << flags << std::dec << "]";
}

// While it lives (when asked to), the system's temporary folder (TMPDIR) is
// one that holds nothing of the test's.
class TemporaryFolderMovedAway {
public:
  explicit TemporaryFolderMovedAway(bool move) : moved_(move) {
    if (!moved_) return;
    const char* old = std::getenv("TMPDIR");
    if (old) old_ = old;
    hadOld_ = old != nullptr;
    setenv("TMPDIR", "/kv-no-such-temporary-folder", 1);
  }
  ~TemporaryFolderMovedAway() {
    if (!moved_) return;
    if (hadOld_) setenv("TMPDIR", old_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  TemporaryFolderMovedAway(const TemporaryFolderMovedAway&) = delete;
  TemporaryFolderMovedAway& operator=(const TemporaryFolderMovedAway&) = delete;

private:
  bool moved_;
  bool hadOld_ = false;
  std::string old_;
};

// Every node: its parent's name ("" for the root) and where it stands.
using Placements = std::map<std::wstring, std::pair<std::wstring, Point3>>;

Placements Placed() {
  Placements placed;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    INode* parent = node->GetParentNode();
    placed[node->GetName()] = {parent && !parent->IsRootNode() ? parent->GetName() : L"", node->GetNodeTM(0).GetTrans()};
    return true;
  });
  return placed;
}

void ExpectPlaced(const Placements& expected) {
  const Placements now = Placed();
  for (const auto& [name, where] : expected) {
    SCOPED_TRACE(WStr(name).ToUTF8());
    ASSERT_EQ(now.count(name), 1u) << "the node is missing";
    EXPECT_EQ(now.at(name).first, where.first);
    EXPECT_LT((now.at(name).second - where.second).Length(), 1e-3f);
  }
  EXPECT_EQ(now.size(), expected.size());
}

Matrix3 At(float x, float y, float z) {
  Matrix3 tm;
  tm.SetTrans(Point3(x, y, z));
  return tm;
}

class SceneSaveTest : public LoadFixture {
protected:
  // The plug-in initialised as the host does it, so the save handlers run.
  void SetUp() override {
    ASSERT_EQ(LibInitialize(), TRUE);
    LoadFixture::SetUp();
  }

  // The reference to the fixture's source (written anew when none is
  // given), loaded; the file is never reloaded on open, so reading a saved
  // file back shows what it holds.
  KelvaronsHelper* LoadedReference(BOOL persist, const std::wstring& source = {}) {
    KelvaronsHelper* helper = NewHelper(source.empty() ? SaveSource() : source);
    helper->accessorEnabled = 0;
    helper->pblock->SetValue(PB_PERSIST_REF, 0, persist ? 1 : 0);
    helper->pblock->SetValue(PB_PERSIST_RELOAD_TYPE, 0, static_cast<int>(RELOAD_NEVER));
    helper->accessorEnabled = 1;
    EXPECT_TRUE(LoadReference(helper));
    return helper;
  }

  static SceneState Capture(KelvaronsHelper* helper) {
    SceneState state;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      INode* parent = node->GetParentNode();
      state.parentOf[node->GetName()] = parent && !parent->IsRootNode() ? parent->GetName() : L"";
      return true;
    });
    for (int i = 0; i < helper->refNodes.Count(); ++i) {
      RefNode* record = helper->refNodes[i];
      // HasLocalDependents is no edit: every remembering pass, the save's
      // included, finds it afresh from the scene.
      state.records.emplace_back(record->GetNode(), record->IsLoaded(),
                                 record->GetOverrideFlags() & ~static_cast<DWORD>(HasLocalDependents));
    }
    return state;
  }

  // What every save must leave behind, merged or not.
  static void ExpectPutBack() {
    EXPECT_EQ(GetOperationState(), Idle);
    EXPECT_FALSE(IsSaveMerged());
    EXPECT_EQ(GetCOREInterface()->GetRootNode()->GetXRefFileCount(), 0) << "the hidden entry must go";
    EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"KVHN"), nullptr);
    EXPECT_FALSE(IsSaveRequired());
    EXPECT_TRUE(UIService::Get().Records().empty()) << "no error may be reported";
  }

  // The node names of a saved file, read into an empty scene. The source
  // file goes first: a reference that does not persist would merge it again
  // on open and hide what the file holds.
  Names NamesInFile(const std::wstring& path) {
    std::filesystem::remove(PathOf("source.kvs"));
    ResetAll();
    GetCOREInterface()->LoadFromFile(path.c_str());
    Names names = NodeNames();
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SceneSaveTest, NonPersistentReferenceIsWrittenWithoutItsMergedNodes) {
  KelvaronsHelper* helper = LoadedReference(FALSE);
  // A local child of a merged node is written, attached to the root.
  INode* lamp = Box(L"Lamp");
  Node(L"Wall")->AttachChild(lamp, 0);
  ASSERT_TRUE(FindRefNode(Node(L"Wall"))->TestOverrideFlag(OverrideChildren));
  const SceneState before = Capture(helper);
  SetSaveRequiredFlag(TRUE);

  const std::wstring saved = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(saved.c_str());

  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(Capture(helper), before);
  EXPECT_EQ(helper->loaded, 1);
  EXPECT_EQ(lamp->GetParentNode(), Node(L"Wall"));
  EXPECT_EQ(GetCOREInterface()->GetRootNode()->GetXRefFileCount(), 0) << "the hidden entry must go";
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"KVHN"), nullptr);
  EXPECT_FALSE(IsSaveRequired());
  EXPECT_TRUE(UIService::Get().Records().empty()) << "no error may be reported";

  EXPECT_EQ(NamesInFile(saved), (Names{L"House_Ref", L"Lamp"}));
  // The helper was written with the record that carries overrides; records
  // without any are made again by the next load.
  INode* helperNode = Node(L"House_Ref");
  ASSERT_NE(helperNode, nullptr);
  auto* readHelper = dynamic_cast<KelvaronsHelper*>(helperNode->GetObjectRef());
  ASSERT_NE(readHelper, nullptr);
  ASSERT_EQ(readHelper->refNodes.Count(), 1);
  EXPECT_EQ(readHelper->refNodes[0]->GetRecordName(), MSTR(L"Wall"));
}

TEST_F(SceneSaveTest, PersistentReferenceIsWrittenWithItsMergedNodes) {
  KelvaronsHelper* helper = LoadedReference(TRUE);
  const SceneState before = Capture(helper);

  const std::wstring saved = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(saved.c_str());

  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(Capture(helper), before);
  EXPECT_EQ(NamesInFile(saved), (Names{L"Door", L"Ground", L"House", L"House_Ref", L"Wall"}));
}

// The save reads each helper's PersistRef once for the host's write. Once
// the save is over the block is read again, so a value an undo gives back
// without a message is seen; a value written during the write, with
// reference messages off, counts from there.
TEST_F(SceneSaveTest, PersistRefHeldForTheWriteIsReadAgainAfterIt) {
  KelvaronsHelper* helper = LoadedReference(FALSE);
  theHold.Begin();
  helper->pblock->SetValue(PB_PERSIST_REF, 0, TRUE);
  theHold.Accept(L"persist");
  GetCOREInterface()->SaveToFile(PathOf("scene.kvs").c_str());
  ExpectPutBack();
  DisableRefMsgs();
  theHold.Undo();
  EnableRefMsgs();
  EXPECT_FALSE(helper->GetPersistRef()) << "the block is read again after the save";

  // Runs after the plug-in's own pre-save, with the value held for the
  // write, and writes it back as it found it.
  struct Switcher {
    KelvaronsHelper* helper;
    BOOL switched = FALSE;
    BOOL restored = TRUE;
    static void OnPreSave(void* param, NotifyInfo*) {
      auto* self = static_cast<Switcher*>(param);
      DisableRefMsgs();
      self->helper->pblock->SetValue(PB_PERSIST_REF, 0, TRUE);
      self->switched = self->helper->GetPersistRef();
      self->helper->pblock->SetValue(PB_PERSIST_REF, 0, FALSE);
      self->restored = self->helper->GetPersistRef();
      EnableRefMsgs();
    }
  } switcher{helper};
  RegisterNotification(Switcher::OnPreSave, &switcher, NOTIFY_FILE_PRE_SAVE);
  GetCOREInterface()->SaveToFile(PathOf("scene.kvs").c_str());
  UnRegisterNotification(Switcher::OnPreSave, &switcher, NOTIFY_FILE_PRE_SAVE);
  ExpectPutBack();
  EXPECT_TRUE(switcher.switched);
  EXPECT_FALSE(switcher.restored);
}

TEST_F(SceneSaveTest, SceneWithoutReferencesSavesAsItIs) {
  Box(L"Lonely");
  const std::wstring saved = PathOf("plain.kvs");
  GetCOREInterface()->SaveToFile(saved.c_str());
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(NamesInFile(saved), (Names{L"Lonely"}));
}

// Local nodes hang on the merged House: Lamp is its child and Arm's rig
// controller names it. House is written as a stand-in (lightened in place,
// or a placeholder node of its name when its own controller cannot be
// replaced), Lamp attached to the root; after the save both hang on the
// real House again.
TEST_F(SceneSaveTest, MergedNodesThatLocalNodesNeedAreWrittenAsStandIns) {
  for (const bool rig : {false, true}) {
    SCOPED_TRACE(rig ? "rig controller" : "replaceable controller");
    ResetAll();
    const std::wstring source = SaveSource();
    if (rig) SaveWithRigController(source, L"House");
    KelvaronsHelper* helper = NewManualHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    INode* house = Node(L"House");
    INode* lamp = Box(L"Lamp", house);
    INode* arm = Box(L"Arm");
    auto* armController = new RigTransformControl(house);
    arm->SetTMController(armController);
    Object* houseObject = house->GetObjectRef();
    const SceneState before = Capture(helper);

    const std::wstring saved = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(saved.c_str());

    EXPECT_EQ(GetOperationState(), Idle);
    EXPECT_EQ(Capture(helper), before);
    EXPECT_EQ(Node(L"House"), house);
    EXPECT_EQ(house->GetObjectRef(), houseObject);
    EXPECT_EQ(lamp->GetParentNode(), house);
    EXPECT_EQ(armController->GetRigRoot(), house);
    EXPECT_TRUE(UIService::Get().Records().empty()) << "no error may be reported";

    EXPECT_EQ(NamesInFile(saved), (Names{L"Arm", L"House", L"House_Ref", L"Lamp"}));
    EXPECT_NE(dynamic_cast<EmptyBaseObject*>(Node(L"House")->GetObjectRef()), nullptr);
  }
}

// The merged save writes a reference's content as plain nodes and keeps its
// helper out of the file; it runs on request, or for network rendering when
// the file goes to a temporary folder.
TEST_F(SceneSaveTest, MergedSaveWritesTheContentAsPlainNodes) {
  struct Case {
    const char* name;
    bool saveMerged;
    bool networkRender;
    bool tempFolder;
    bool merged;
  };
  for (const Case& c : {Case{"saved as merged on request", true, false, true, true},
                        Case{"network render, temporary folder", false, true, true, true},
                        Case{"network render, other folder", false, true, false, false}}) {
    SCOPED_TRACE(c.name);
    ResetAll();
    UIService::Get().ClearRecords();
    SetSaveRefsAsMergedFlag(c.saveMerged);
    WriteMergeForNetworkRender(c.networkRender ? 1 : 0);
    KelvaronsHelper* helper = LoadedReference(FALSE);
    Box(L"Lamp", Node(L"Wall"));
    Node(L"Wall")->SetWireColor(0x0000FF);
    const SceneState before = Capture(helper);
    SetSaveRequiredFlag(TRUE);

    // The test folder lies in the host's work folder, a temporary folder: the
    // other-folder case saves beside the test program instead, with the
    // system's temporary folder moved away.
    const std::filesystem::path other =
        std::filesystem::current_path() / ("kv_other_folder_" + std::to_string(::getpid()));
    if (!c.tempFolder) std::filesystem::create_directories(other);
    const std::wstring saved = c.tempFolder ? PathOf("scene.kvs") : (other / "scene.kvs").wstring();
    {
      TemporaryFolderMovedAway moved(!c.tempFolder);
      GetCOREInterface()->SaveToFile(saved.c_str());
    }
    SetSaveRefsAsMergedFlag(FALSE);
    WriteMergeForNetworkRender(0);

    ExpectPutBack();
    EXPECT_EQ(Capture(helper), before);
    EXPECT_EQ(helper->loaded, 1);

    if (!c.merged) {
      EXPECT_EQ(NamesInFile(saved), (Names{L"House_Ref", L"Lamp"}));
      std::filesystem::remove_all(other);
      continue;
    }
    EXPECT_EQ(NamesInFile(saved), (Names{L"Door", L"Ground", L"House", L"Lamp", L"Wall"}));
    INode* wall = Node(L"Wall");
    EXPECT_EQ(wall->GetWireColor(), 0x0000FFu);
    EXPECT_EQ(Node(L"Lamp")->GetParentNode(), wall);
    auto* stack = dynamic_cast<IDerivedObject*>(wall->GetObjectRef());
    ASSERT_NE(stack, nullptr) << "the merged node is written whole, modifier and all";
    EXPECT_EQ(stack->NumModifiers(), 1);
    ASSERT_NE(wall->GetMtl(), nullptr);
    EXPECT_EQ(wall->GetMtl()->GetName(), MSTR(L"Brick"));
  }
}

// A merged save parks each helper node alone: a local node and a merged node
// the user linked under it are written under the helper node's parent,
// where they stand, and are back under the helper node after the save.
TEST_F(SceneSaveTest, MergedSaveWritesWhatHangsUnderAHelperNode) {
  LoadedReference(FALSE);
  INode* helperNode = Node(L"House_Ref");
  INode* stand = Box(L"Stand");
  stand->SetNodeTM(0, At(10.0f, 0.0f, 0.0f));
  helperNode->SetNodeTM(0, At(0.0f, 0.0f, 30.0f));
  stand->AttachChild(helperNode);
  INode* lamp = Box(L"Lamp");
  lamp->SetNodeTM(0, At(0.0f, 5.0f, 0.0f));
  helperNode->AttachChild(lamp);
  helperNode->AttachChild(Node(L"Ground"));
  const Placements live = Placed();

  SetSaveRefsAsMergedFlag(TRUE);
  const std::wstring saved = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(saved.c_str());
  SetSaveRefsAsMergedFlag(FALSE);
  ExpectPutBack();
  ExpectPlaced(live);

  // No reference is left in the file to reload anything.
  EXPECT_EQ(NamesInFile(saved), (Names{L"Door", L"Ground", L"House", L"Lamp", L"Stand", L"Wall"}));
  Placements written = live;
  written.erase(L"House_Ref");
  written[L"Lamp"].first = L"Stand";
  written[L"Ground"].first = L"Stand";
  ExpectPlaced(written);
}

// A persistent reference's node linked under a merged node of one that does
// not persist is written with the scene, though its new parent is parked,
// and is back under it after the save. The scene opened again shows it where
// it stood, whether the persistent reference reloads on open or not.
TEST_F(SceneSaveTest, APersistentNodeUnderANonPersistentOneIsWritten) {
  for (const int reloadType : {RELOAD_WHEN_FILE_EXISTS, RELOAD_NEVER}) {
    SCOPED_TRACE(testing::Message() << "reload type " << reloadType);
    ResetAll();
    Box(L"Crate")->SetNodeTM(0, At(5.0f, 0.0f, 0.0f));
    const std::wstring props = PathOf("props.kvs");
    GetCOREInterface()->SaveToFile(props.c_str());
    ResetAll();
    KelvaronsHelper* house = NewHelper(SaveSource());
    ASSERT_TRUE(LoadReference(house));
    KelvaronsHelper* crates = NewHelper(props, L"Props_Ref");
    crates->pblock->SetValue(PB_PERSIST_REF, 0, TRUE);
    crates->pblock->SetValue(PB_PERSIST_RELOAD_TYPE, 0, reloadType);
    ASSERT_TRUE(LoadReference(crates));
    Node(L"Wall")->AttachChild(Node(L"Crate"));
    const Placements live = Placed();
    ASSERT_EQ(live.at(L"Crate").first, L"Wall");

    const std::wstring saved = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(saved.c_str());
    ExpectPutBack();
    ExpectPlaced(live);

    ResetAll();
    GetCOREInterface()->LoadFromFile(saved.c_str());
    ExpectPlaced(live);
    EXPECT_TRUE(UIService::Get().Records().empty()) << "no error may be reported";
  }
}

// What a merged save writes is what a render shows: the render proxy is
// swapped in for the write and out again after it, local edits kept.
TEST_F(SceneSaveTest, MergedSaveWritesTheRenderProxy) {
  const std::wstring proxy = PathOf("proxy.kvs");
  const std::wstring source = SaveSource();
  GetCOREInterface()->LoadFromFile(source.c_str());
  Box(L"Shed");
  GetCOREInterface()->SaveToFile(proxy.c_str());
  ResetAll();
  KelvaronsHelper* helper = LoadedReference(FALSE, source);
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_PROXY_FILE_NAME, 0, proxy.c_str());
  helper->pblock->SetValue(PB_USE_PROXY_IN_RENDER, 0, TRUE);
  helper->accessorEnabled = 1;
  Node(L"Wall")->SetWireColor(0x0000FF);
  const std::vector<std::wstring> viewport = NodeNames();

  SetSaveRefsAsMergedFlag(TRUE);
  const std::wstring saved = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(saved.c_str());
  SetSaveRefsAsMergedFlag(FALSE);

  ExpectPutBack();
  EXPECT_FALSE(IsRendering());
  EXPECT_EQ(NodeNames(), viewport) << "the viewport content is back";
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), 0x0000FFu);
  EXPECT_EQ(NamesInFile(saved), (Names{L"Door", L"Ground", L"House", L"Shed", L"Wall"}));
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), 0x0000FFu);
}

// An unloaded reference leaves a stand-in for House, which a local node's
// controller names (lightened in place, or a placeholder node when House's
// own controller cannot be replaced). A merged save writes it as a plain
// dummy where House stood, and puts the stand-in back after the write.
TEST_F(SceneSaveTest, MergedSaveWritesStandInsAsDummies) {
  for (const bool rig : {false, true}) {
    SCOPED_TRACE(rig ? "placeholder node" : "lightened node");
    ResetAll();
    const std::wstring source = SaveSource();
    GetCOREInterface()->LoadFromFile(source.c_str());
    Matrix3 placed;
    placed.SetTrans(Point3(10.0f, 0.0f, 0.0f));
    Node(L"House")->SetNodeTM(0, placed);
    if (rig) Node(L"House")->SetTMController(new RigTransformControl(nullptr, placed));
    GetCOREInterface()->SaveToFile(source.c_str());
    ResetAll();
    KelvaronsHelper* helper = LoadedReference(FALSE, source);
    auto* armController = new RigTransformControl(Node(L"House"));
    Box(L"Arm")->SetTMController(armController);
    helper->Unload();
    INode* house = Node(L"House");
    ASSERT_NE(house, nullptr);
    Object* standIn = house->GetObjectRef();
    Control* standInController = house->GetTMController();
    ASSERT_NE(dynamic_cast<EmptyController*>(standInController), nullptr);

    SetSaveRefsAsMergedFlag(TRUE);
    const std::wstring saved = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(saved.c_str());
    SetSaveRefsAsMergedFlag(FALSE);

    ExpectPutBack();
    EXPECT_EQ(Node(L"House"), house);
    EXPECT_EQ(house->GetObjectRef(), standIn);
    EXPECT_EQ(house->GetTMController(), standInController);
    EXPECT_EQ(armController->GetRigRoot(), house);

    EXPECT_EQ(NamesInFile(saved), (Names{L"Arm", L"House"}));
    INode* written = Node(L"House");
    EXPECT_NE(dynamic_cast<DummyObject*>(written->GetObjectRef()), nullptr);
    EXPECT_EQ(written->GetNodeTM(0).GetTrans(), Point3(10.0f, 0.0f, 0.0f));
  }
}

} // namespace
