// The scene save of a loaded ten-node reference that local nodes hang on
// (a child, a rig naming a merged node, a rig naming one whose controller
// cannot be replaced), failing at every step: at each object the host
// writes, and at each scene notification the plug-in's pre-save or post-save
// causes. Whatever fails, the live scene must come back as it was, nothing
// of the parking may stay (hidden entry, holder node), undo and reference
// messages must work again, and the file on disk must be the last good one.
#include "FaultFixture.h"

#include "plugins/RigTransformControl.h"

#include <new>

using namespace kvfaults;
using FaultInjection::Kind;
using FaultInjection::Site;

namespace {

// Counts the post-save broadcasts.
struct PostSaves {
  PostSaves() { RegisterNotification(Count, this, NOTIFY_FILE_POST_SAVE); }
  ~PostSaves() { UnRegisterNotification(Count, this, NOTIFY_FILE_POST_SAVE); }
  PostSaves(const PostSaves&) = delete;
  PostSaves& operator=(const PostSaves&) = delete;
  static void Count(void* param, NotifyInfo*) { ++static_cast<PostSaves*>(param)->count; }
  int count = 0;
};

// A handler of the node notifications that fails the k-th one sent while the
// plug-in is in state: the step of the save that caused it fails. A refused
// deletion is left out: the node then stays, and nothing can mend that.
class FailingHandler {
public:
  FailingHandler(OperationState state, int k) : state_(state), k_(k) {
    for (int code : kCodes) RegisterNotification(OnEvent, this, code);
  }
  ~FailingHandler() {
    for (int code : kCodes) UnRegisterNotification(OnEvent, this, code);
  }
  FailingHandler(const FailingHandler&) = delete;
  FailingHandler& operator=(const FailingHandler&) = delete;
  bool Fired() const { return fired_; }

private:
  static constexpr int kCodes[] = {NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE, NOTIFY_NODE_LINKED,
                                   NOTIFY_SCENE_POST_DELETED_NODE};
  static void OnEvent(void* param, NotifyInfo* info) {
    auto* self = static_cast<FailingHandler*>(param);
    if (GetOperationState() != self->state_ || ++self->calls_ != self->k_) return;
    self->fired_ = true;
    throw MAXException(WStr(FormatWide(L"node handler failed on notification %d", info ? info->intcode : 0)), 0);
  }
  OperationState state_;
  int k_;
  int calls_ = 0;
  bool fired_ = false;
};

// What each node the user sees has, read through the nodes themselves (a
// stand-in or a placeholder of the same name is told apart from the node).
struct NodeState {
  INode* node;
  INode* parent;
  Object* object;
  Mtl* mtl;
  Control* controller;
  bool inScene;
  bool operator==(const NodeState&) const = default;
};

std::vector<NodeState> NodeStates(const std::vector<INode*>& nodes) {
  std::vector<NodeState> states;
  for (INode* node : nodes)
    states.push_back({node, node->GetParentNode(), node->GetObjectRef(), node->GetMtl(), node->GetTMController(),
                      node->IsInScene() != 0});
  return states;
}

void PrintTo(const NodeState& state, std::ostream* os) {
  *os << WStr(state.node->GetName()).ToUTF8() << " parent=" << state.parent << " object=" << state.object
      << " mtl=" << state.mtl << " tm=" << state.controller << " inScene=" << state.inScene;
}

class SaveFaultTest : public FaultFixture {
protected:
  // The loaded, locally edited reference; Arm's rig names House, Swing's
  // names Tree, whose own rig controller cannot be replaced.
  KelvaronsHelper* LoadedScene() {
    const std::wstring source = SaveTenNodes();
    SaveWithRigController(source, L"Tree");
    KelvaronsHelper* helper = NewManualHelper(source);
    EXPECT_TRUE(LoadReference(helper));
    LocalEdits();
    Box(L"Arm")->SetTMController(new RigTransformControl(Node(L"House")));
    Box(L"Swing")->SetTMController(new RigTransformControl(Node(L"Tree")));
    theHold.ClearUndoBuffer();
    return helper;
  }

  static std::vector<INode*> AllNodes() {
    std::vector<INode*> nodes;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      nodes.push_back(node);
      return true;
    });
    return nodes;
  }

  // Saves to path; answers whether the save threw.
  static bool Save(const std::wstring& path) {
    try {
      GetCOREInterface()->SaveToFile(path.c_str());
    } catch (const MAXException&) {
      return true;
    } catch (const std::bad_alloc&) {
      return true;
    }
    return false;
  }

  bool NoTemporaryFiles() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      if (entry.path().filename().string().find(".saving.") != std::string::npos) return false;
    return true;
  }
};

class WriterFaultTest : public SaveFaultTest, public testing::WithParamInterface<Kind> {};

// The host's write fails: the post-save still runs and puts everything
// back; the scene still counts as changed, since the file does not hold it.
TEST_P(WriterFaultTest, FailedWriteRestoresTheSceneAndKeepsTheLastFile) {
  KelvaronsHelper* helper = LoadedScene();
  const std::wstring path = PathOf("scene.kvs");
  ASSERT_FALSE(Save(path));
  const std::string lastFile = FileText(path);
  const std::vector<INode*> nodes = AllNodes();
  const std::vector<NodeState> states = NodeStates(nodes);
  const std::vector<std::string> lines = SceneLines();
  const std::vector<std::string> records = RecordLines(helper);

  ForEveryCall(
      Site::SceneWriter, GetParam(),
      [&](int) {
        ClearTold();
        SetSaveRequiredFlag(TRUE);
        PostSaves told;
        const bool threw = Save(path);
        EXPECT_EQ(threw, FaultInjection::Fired());
        EXPECT_EQ(told.count, 1) << "the post-save is sent whether the write failed or not";
      },
      [&](int) {
        EXPECT_EQ(NodeStates(nodes), states);
        EXPECT_EQ(SceneLines(), lines);
        EXPECT_EQ(RecordLines(helper), records);
        EXPECT_EQ(helper->loaded, 1);
        ExpectRecordsConsistent(helper);
        ExpectNothingLeftOver();
        EXPECT_EQ(FileText(path), lastFile) << "a failed write keeps the last file";
        EXPECT_TRUE(NoTemporaryFiles());
        EXPECT_TRUE(IsSaveRequired()) << "the scene is not on disk";
      },
      [&] {
        EXPECT_EQ(NodeStates(nodes), states);
        EXPECT_EQ(SceneLines(), lines);
        ExpectNothingLeftOver();
        EXPECT_FALSE(IsSaveRequired());
        EXPECT_TRUE(ToldText().empty()) << WStr(ToldText().c_str()).ToUTF8();
      });
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriterFaultTest, testing::Values(Kind::HostException, Kind::OutOfMemory),
                         [](const testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::HostException ? "HostException" : "OutOfMemory";
                         });

// A step of the pre-save or of the post-save fails (a node notification it
// causes throws), at every such step in turn: the failure is reported, the
// save goes on, and the scene comes back as it was.
TEST_F(SaveFaultTest, FailingPreSaveOrPostSaveStepStillPutsTheSceneBack) {
  struct Phase {
    OperationState state;
    const wchar_t* report;
  };
  for (const Phase& phase : {Phase{PreSave, L"Error Saving Scene in PreSave"},
                             Phase{PostSave, L"Error Saving Reference in PostSave"}}) {
    SCOPED_TRACE(phase.state == PreSave ? "pre-save" : "post-save");
    ResetAll();
    KelvaronsHelper* helper = LoadedScene();
    const std::wstring path = PathOf("scene.kvs");
    const std::vector<INode*> nodes = AllNodes();
    const std::vector<NodeState> states = NodeStates(nodes);
    const std::vector<std::string> lines = SceneLines();
    const std::vector<std::string> records = RecordLines(helper);
    for (int k = 1; k < 200; ++k) {
      SCOPED_TRACE(testing::Message() << "failing notification " << k);
      ClearTold();
      bool fired = false;
      {
        FailingHandler failing(phase.state, k);
        EXPECT_FALSE(Save(path)) << "the plug-in's failure never fails the host's save";
        fired = failing.Fired();
      }
      EXPECT_EQ(NodeStates(nodes), states);
      EXPECT_EQ(Difference(SceneLines(), lines), Difference(lines, SceneLines()));
      EXPECT_EQ(RecordLines(helper), records);
      ExpectRecordsConsistent(helper);
      ExpectNothingLeftOver();
      const std::wstring told = ToldText();
      if (!fired) {
        EXPECT_GT(k, 1) << "no step caused a notification";
        EXPECT_TRUE(told.empty()) << WStr(told.c_str()).ToUTF8();
        break;
      }
      EXPECT_NE(told.find(phase.report), std::wstring::npos) << WStr(told.c_str()).ToUTF8();
    }
  }
}

} // namespace
