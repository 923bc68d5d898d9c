// The record factory: which class each kind code makes, the codes that make
// nothing, and the one-shot IK guard for code 0xE0034.
#include "records/RecordFactory.h"

#include "RefBaseFixture.h"
#include "host/support/TestAnimatables.h"

#include "entry/PluginEntry.h"
#include "objects/BoxObject.h"
#include "records/IKCreationGuard.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "scene/ISceneEventManager.h"
#include "scene/Interface.h"
#include "script/ExecuteMAXScript.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "win/UIService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordFactoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    SetOperationState(Idle);
    ClearScriptRuns();
    UIService::Get().SetQuietMode(false);
    UIService::Get().ResetPolicies();
    UIService::Get().ClearRecords();
  }
  void TearDown() override {
    // Leave no guard armed for the next test.
    SetOperationState(Idle);
    UIService::Get().SetQuietMode(true);
    if (IsIKCreationGuardArmed()) DeliverSceneEvents();
    UIService::Get().SetQuietMode(false);
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
  }

  static std::vector<std::wstring> ScriptTexts() {
    std::vector<std::wstring> texts;
    for (const ScriptRun& run : GetScriptRuns()) texts.push_back(run.text.str());
    return texts;
  }

  // A user assigns an IK solver: the factory meets the IK code inside the
  // assignment's hold.
  static RefAnim* AssignIKSolver() {
    theHold.Begin();
    RefAnim* made = CreateRefAnim(0xE0034);
    // Nothing is delivered while the hold is open.
    EXPECT_TRUE(IsIKCreationGuardArmed());
    theHold.Accept(L"Assign Controller");
    return made;
  }

  // The user selects another node; the host delivers the event when idle.
  static void SelectionChangesAndHostIdles() {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    GetCOREInterface()->SelectNode(node);
    DeliverSceneEvents();
  }
};

struct Made {
  int code;
  Class_ID classId; // of the record made
  int kindCode;     // what the record reports
};

TEST_F(RecordFactoryTest, EachCodeMakesItsClassReportingTheCode) {
  const std::vector<Made> table = {
      {0x10001, {0x10001, 0}, 0x10001},   {0x1000E, {0x1000E, 0}, 0x1000E},   {0x10012, {0x10012, 0}, 0x10012},
      {0x30003, {0x30003, 0}, 0x30003},   {0x30006, {0x30006, 0}, 0x30006},   {0x30007, {0x30007, 0}, 0x30007},
      {0x30008, {0x30008, 0}, 0x30008},   {0x30009, {0x30009, 0}, 0x30009},   {0x3000C, {0xC, 0}, 0x3000C},
      {0x3000D, {0x3000D, 0}, 0x3000D},   {0x30014, {0x30014, 0}, 0x30014},   {0x30015, {0x30015, 0}, 0x30015},
      {0x30016, {0x30016, 0}, 0x30016},   {0x30017, {0x30016, 0}, 0x30017},   {0x30018, {0x30018, 0}, 0x30018},
      {0x30019, {0x30019, 0}, 0x30019},   {0x3001A, {0x3001A, 0}, 0x3001A},   {0x3001B, {0x3001B, 0}, 0x3001B},
      {0x3001C, {0x3001C, 0}, 0x3001C},   {0x3001D, {0x3001D, 0}, 0x3001D},   {0x3001E, {0x3001E, 0}, 0x3001E},
      {0x3001F, {0x3001F, 0}, 0x3001F},   {0x30020, {0x30020, 0}, 0x30020},   {0x30024, {0x30024, 0}, 0x30024},
      {0x30025, {0x30025, 0}, 0x30025},   {0x30026, {0x30026, 0}, 0x30026},   {0x30027, {0x30027, 0}, 0x30027},
      {0x30028, {0x30028, 0}, 0x30028},   {0x3002B, {0x3002B, 0}, 0x3002B},   {0x3002D, {0x3002D, 0}, 0x3002D},
      {0x3002E, {0x3002E, 0}, 0x3002E},   {0x30031, {0x30031, 0}, 0x30031},   {0x30036, {0x30004, 0}, 0x30036},
      {0x30038, {0x30038, 0}, 0x30038},   {0x30039, {0x30039, 0}, 0x30039},   {0x3003A, {0x3003A, 0}, 0x3003A},
      {0x3003B, {0x3003B, 0}, 0x3003B},   {0x90010, {0x90010, 0}, 0x90010},   {0x90032, {0x90032, 0}, 0x90032},
      {0xB0011, {0xB0011, 0}, 0xB0011},   {0xB002C, {0xB002C, 0}, 0xB002C},   {0xB002F, {0xB002F, 0}, 0xB002F},
      {0xB0030, {0xB0030, 0}, 0xB0030},   {0xB0033, {0xB0033, 0}, 0xB0033},   {0xB0035, {0xB0035, 0}, 0xB0035},
      {0x230004, {0x30004, 0}, 0x230004}, {0x230029, {0x30004, 0}, 0x230029}, {0x23002A, {0x30004, 0}, 0x23002A},
      {0x230037, {0x230037, 0}, 0x230037},
      // The plain record stands in for these two, and reports its own code:
      // an owner asking with the full code drops it again.
      {0x110013, {0x10001, 0}, 0x10001},  {0x44000B, {0x10001, 0}, 0x10001},
  };
  for (const Made& row : table) {
    SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << row.code);
    RefAnim* record = CreateRefAnim(row.code);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->SuperClassID(), 0x8663DFA8u);
    EXPECT_EQ(record->ClassID(), row.classId);
    EXPECT_EQ(record->KindCode(), row.kindCode);
    EXPECT_EQ(MakesStandIn(row.code), row.kindCode != row.code);
    // Unreferenced, the record goes with the host's reference counting.
    EXPECT_TRUE(record->MaybeAutoDelete());
  }
}

TEST_F(RecordFactoryTest, CodesOutsideTheTableMakeNothing) {
  for (int code : {0, 2, 0x20000, 0x220000, 0x10000, 0x30004, 0x3000B, 0x7FFFFFFF, -1}) {
    SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << code);
    EXPECT_EQ(CreateRefAnim(code), nullptr);
  }
  EXPECT_FALSE(IsIKCreationGuardArmed());
  EXPECT_TRUE(GetScriptRuns().empty());
}

TEST_F(RecordFactoryTest, IKCodeWhileLoadingMakesNothingAndArmsNothing) {
  SetOperationState(Loading);
  EXPECT_EQ(CreateRefAnim(0xE0034), nullptr);
  EXPECT_FALSE(IsIKCreationGuardArmed());
  EXPECT_TRUE(GetScriptRuns().empty());
}

TEST_F(RecordFactoryTest, IKGuardArmsOnceWarnsUndoesAndDisarms) {
  theHold.Begin();
  EXPECT_EQ(CreateRefAnim(0xE0034), nullptr);
  EXPECT_TRUE(IsIKCreationGuardArmed());
  // A second IK code before the selection event does nothing.
  EXPECT_EQ(CreateRefAnim(0xE0034), nullptr);
  theHold.Accept(L"Assign Controller");
  EXPECT_EQ(ScriptTexts(), std::vector<std::wstring>{L"undo off select selection"});

  // The guard's own re-selection makes the event; the host delivers it
  // when it is idle.
  ClearScriptRuns();
  DeliverSceneEvents();
  EXPECT_FALSE(IsIKCreationGuardArmed());
  ASSERT_EQ(UIService::Get().Records().size(), 1u);
  const UIRecord& box = UIService::Get().Records()[0];
  EXPECT_EQ(box.kind, UIRecord::Kind::MessageBox);
  EXPECT_EQ(box.caption, L"Reference Error");
  EXPECT_EQ(box.text, L"An IK Solver can't be assigned to a refed node.");
  EXPECT_EQ(box.type & 0xF0u, 0x30u); // the warning icon
  EXPECT_EQ(ScriptTexts(), std::vector<std::wstring>{L"actionMan.executeAction 0 \"40015\";undo on select selection"});

  // The callback is gone: another selection change runs nothing.
  ClearScriptRuns();
  SelectionChangesAndHostIdles();
  EXPECT_TRUE(GetScriptRuns().empty());
  EXPECT_EQ(UIService::Get().Records().size(), 1u);

  // And the guard can be armed again.
  EXPECT_EQ(AssignIKSolver(), nullptr);
}

TEST_F(RecordFactoryTest, IKGuardShowsNoBoxInQuietMode) {
  UIService::Get().SetQuietMode(true);
  AssignIKSolver();
  DeliverSceneEvents();
  EXPECT_FALSE(IsIKCreationGuardArmed());
  EXPECT_TRUE(UIService::Get().Records().empty());
}

class IKGuardSceneTest : public RefBaseFixture {};

// The whole road: a user assigns an IK solver to a node that has a record;
// the record's tree comparison meets the IK code, the guard re-selects, and
// once the host is idle the user is told and the assignment is undone.
TEST_F(IKGuardSceneTest, AnIKSolverAssignedToARecordedNodeIsUndone) {
  ClearScriptRuns();
  UIService::Get().ResetPolicies();
  UIService::Get().ClearRecords();
  INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
  GetCOREInterface()->SelectNode(node);
  DeliverSceneEvents();
  Control* original = node->GetTMController();
  RefBase* record = KeepRecord(new RefBase);
  ASSERT_EQ(record->ReplaceReference(0, node), REF_SUCCEED);
  record->RebuildTreeAndRefAnims();

  auto* solver = new TestControl;
  solver->SetReplaceable(FALSE).SetSuperClass(CTRL_MATRIX3_CLASS_ID).SetClass(Class_ID(0x0E6F5815, 0x717F99A4));
  theHold.Begin();
  ASSERT_TRUE(node->SetTMController(solver));
  theHold.Accept(L"Assign Controller");
  EXPECT_TRUE(IsIKCreationGuardArmed());
  EXPECT_EQ(node->GetTMController(), solver);

  DeliverSceneEvents();
  EXPECT_FALSE(IsIKCreationGuardArmed());
  EXPECT_EQ(node->GetTMController(), original);
  ASSERT_EQ(UIService::Get().Records().size(), 1u);
  EXPECT_EQ(UIService::Get().Records()[0].caption, L"Reference Error");
  std::vector<std::wstring> texts;
  for (const ScriptRun& run : GetScriptRuns()) {
    texts.push_back(run.text.str());
    EXPECT_TRUE(run.succeeded) << run.error.ToUTF8();
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"undo off select selection",
                                              L"actionMan.executeAction 0 \"40015\";undo on select selection"}));
  // The selection is as it was.
  EXPECT_EQ(node->Selected(), 1);
}

} // namespace
