// Duplicating whole references end to end: references to real scene files
// are loaded and edited, duplicated through the core interface's script
// function, the copies edited differently and everything reloaded; each
// reference must keep exactly its own edits.
#include "LoadFixture.h"

#include "anim/MatrixControl.h"
#include "core/MaxException.h"
#include "helper/CoreInterface.h"
#include "plugins/RigTransformControl.h"
#include "plugin/support/PluginSession.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"
#include "util/DuplicatedRecords.h"

namespace {

// Wire colours hold red in the lowest byte, then green, then blue, as a Windows COLORREF does.
constexpr DWORD kRed = 0x0000FF;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0xFF0000;

// Counts the host's clone calls.
struct CloneBroadcasts {
  // Counting lasts as long as the object lives. The host is given its address, so it has to stay
  // where it is.
  CloneBroadcasts() { RegisterNotification(Count, this, NOTIFY_POST_NODES_CLONED); }
  ~CloneBroadcasts() { UnRegisterNotification(Count, this, NOTIFY_POST_NODES_CLONED); }
  // A copy would never have been registered itself, while the host went on counting into the first
  // object.
  CloneBroadcasts(const CloneBroadcasts&) = delete;
  CloneBroadcasts& operator=(const CloneBroadcasts&) = delete;
  // Adds one per broadcast, not per node, so several references cloned together in one call count
  // as 1.
  static void Count(void* param, NotifyInfo*) { ++static_cast<CloneBroadcasts*>(param)->count; }
  int count = 0;
};

// A transform controller that cannot be copied, as some of the host's cannot.
class UncopyableControl : public MatrixControl {
public:
  // Makes a clone fail halfway, when the copying reaches the node that has this controller.
  ReferenceTarget* Clone(RemapDir&) override { throw MAXException(L"This controller cannot be copied", 0); }
};

// Loads references from real files, then runs the script function and inspects the helpers it
// leaves. Nodes are looked up through each helper's records, because several references hold nodes
// of the same file name.
class DuplicateReferencesTest : public InitializedLoadFixture {
protected:
  void SetUp() override {
    InitializedLoadFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the
    // interface without asking again.
    ASSERT_NE(GetKelvaronsInterface(), nullptr);
  }

  // Turns a script error into a test failure and carries on. A test that expects an error has to
  // call ScriptEngine itself.
  static void Run(const std::wstring& script) {
    try {
      ScriptEngine::Run(script);
    } catch (const ScriptError& e) {
      ADD_FAILURE() << WStr(e.Message().c_str()).ToUTF8();
    }
  }
  // In the order of the interface's own list, in which the tests expect the sources ahead of their
  // copies.
  static std::vector<KelvaronsHelper*> Helpers() {
    std::vector<KelvaronsHelper*> helpers;
    for (INode* node : GetKelvaronsInterface()->GetAllKelvarons())
      helpers.push_back(dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()));
    return helpers;
  }
  // The node the helper's record of the file's node name stands for.
  static INode* NodeOf(KelvaronsHelper* helper, const MCHAR* fileName) {
    // Empty slots in the table are skipped. The result is null both when no record has the name
    // and when the record has no node.
    for (RefNode* record : helper->refNodes)
      if (record && record->GetRecordName() == MSTR(fileName)) return record->GetNode();
    return nullptr;
  }
  static std::string Listener() { return WStr(the_listener->Text().c_str()).ToUTF8(); }
};

TEST_F(DuplicateReferencesTest, CopiesOfOneReferenceEachKeepTheirOwnEditsThroughAReload) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* original = NewHelper(source);
  ASSERT_TRUE(LoadReference(original));
  // Edited before the duplication, so this colour has to turn up in every copy.
  NodeOf(original, L"Wall")->SetWireColor(kRed);
  INode* originalWall = NodeOf(original, L"Wall");

  // Position 1 is the original both times, so both copies come from the same source and the second
  // is made while the first is already in the scene.
  Run(L"Kelvarons.DuplicateKelvarons #(1)");
  Run(L"Kelvarons.DuplicateKelvarons #(1)");
  std::vector<KelvaronsHelper*> helpers = Helpers();
  ASSERT_EQ(helpers.size(), 3u);
  ASSERT_EQ(helpers[0], original);
  EXPECT_EQ(NodeOf(original, L"Wall"), originalWall) << "the source is not merged again";
  EXPECT_EQ(GetOperationState(), Idle);
  for (KelvaronsHelper* helper : helpers) {
    EXPECT_EQ(helper->loaded, 1);
    ASSERT_EQ(helper->refNodes.Count(), 4);
    for (const MCHAR* name : {L"House", L"Wall", L"Door", L"Ground"}) {
      INode* node = NodeOf(helper, name);
      ASSERT_NE(node, nullptr) << WStr(name).ToUTF8();
      // Each reference is compared with the two others, so a node shared by any pair is noticed.
      for (KelvaronsHelper* other : helpers) {
        if (other == helper) continue;
        EXPECT_NE(NodeOf(other, name), node) << "no node is shared between references";
      }
    }
    EXPECT_EQ(NodeOf(helper, L"Wall")->GetWireColor(), kRed) << "each copy starts with the source's edits";
  }

  KelvaronsHelper* second = helpers[1];
  KelvaronsHelper* third = helpers[2];
  // A different edit for each reference, on a different node: Ground in the original, Wall in the
  // second, Door in the third. An edit that leaks into another reference shows up there as a wrong
  // value.
  NodeOf(original, L"Ground")->SetWireColor(kBlue);
  NodeOf(second, L"Wall")->SetWireColor(kGreen);
  NodeOf(third, L"Door")->Hide(TRUE);
  for (KelvaronsHelper* helper : helpers) {
    // Reloaded twice, so that the edits must also survive being taken from the result of a reload
    // and not only from the user's own change.
    EXPECT_EQ(helper->Reload(), 1);
    EXPECT_EQ(helper->Reload(), 1);
  }

  EXPECT_EQ(NodeOf(original, L"Wall")->GetWireColor(), kRed);
  EXPECT_EQ(NodeOf(original, L"Ground")->GetWireColor(), kBlue);
  EXPECT_EQ(NodeOf(original, L"Door")->IsHidden(), 0);
  // Green replaces the red that this copy started with, whereas the original and the third
  // reference, whose walls were not touched again, still show red.
  EXPECT_EQ(NodeOf(second, L"Wall")->GetWireColor(), kGreen);
  EXPECT_NE(NodeOf(second, L"Ground")->GetWireColor(), kBlue);
  EXPECT_EQ(NodeOf(second, L"Door")->IsHidden(), 0);
  EXPECT_EQ(NodeOf(third, L"Wall")->GetWireColor(), kRed);
  EXPECT_NE(NodeOf(third, L"Ground")->GetWireColor(), kBlue);
  EXPECT_EQ(NodeOf(third, L"Door")->IsHidden(), 1);
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

// Two references in one call, one index given twice, others out of range:
// one clone of both helpers, each copied once, both copies loaded.
TEST_F(DuplicateReferencesTest, SeveralReferencesAreClonedTogetherAndARepeatedIndexOnce) {
  const std::wstring house = SaveSource();
  const std::wstring yard = SaveSource("yard.kvs");
  KelvaronsHelper* first = NewHelper(house, L"House_Ref");
  KelvaronsHelper* second = NewHelper(yard, L"Yard_Ref");
  ASSERT_TRUE(LoadReference(first));
  ASSERT_TRUE(LoadReference(second));
  // Marks the second source: only the copy that comes from the yard file may have a green door.
  NodeOf(second, L"Door")->SetWireColor(kGreen);

  CloneBroadcasts clones;
  // Only 2 and 1 name references; the second 2 is a repetition, and 7, 0 and -3 are out of range.
  // Two copies join the two sources, which makes four helpers.
  Run(L"Kelvarons.DuplicateKelvarons #(2, 1, 2, 7, 0, -3)");
  EXPECT_EQ(clones.count, 1);
  const std::vector<KelvaronsHelper*> helpers = Helpers();
  ASSERT_EQ(helpers.size(), 4u);
  int houses = 0, yards = 0;
  // The order of the two copies is left open. Each is recognised by its file name, and the sums
  // below demand one of each.
  for (KelvaronsHelper* helper : {helpers[2], helpers[3]}) {
    EXPECT_EQ(helper->loaded, 1);
    EXPECT_EQ(helper->refNodes.Count(), 4);
    const MSTR file = helper->GetParamString(PB_FILE_NAME);
    houses += file == MSTR(house.c_str());
    yards += file == MSTR(yard.c_str());
    ASSERT_NE(NodeOf(helper, L"Door"), nullptr);
    EXPECT_EQ(NodeOf(helper, L"Door")->GetWireColor() == kGreen, file == MSTR(yard.c_str()));
  }
  EXPECT_EQ(houses, 1);
  EXPECT_EQ(yards, 1);
  // The list of duplicated records serves only during the operation and must be empty again when
  // it ends.
  EXPECT_TRUE(GetDuplicatedRecordList().Count() == 0);
  EXPECT_EQ(GetOperationState(), Idle);

  // The sources still learn the user's edits, the one named twice too.
  for (KelvaronsHelper* source : {first, second}) {
    // The records must count as loaded again before the edit, and the reload then shows that the
    // edit was picked up.
    for (RefNode* record : source->refNodes) EXPECT_EQ(record->IsLoaded(), TRUE);
    NodeOf(source, L"Ground")->SetWireColor(kRed);
    EXPECT_EQ(source->Reload(), 1);
    EXPECT_EQ(NodeOf(source, L"Ground")->GetWireColor(), kRed);
  }
}

// The clone fails after the duplicate set Ground aside behind a placeholder
// (its rig controller cannot be exchanged, and Arm's rig names it): the
// error reaches the script, and the source is as it was and still learns.
TEST_F(DuplicateReferencesTest, AFailedCloneGivesTheSourcesBackAndPassesTheErrorOn) {
  const std::wstring source = SaveSource();
  GetCOREInterface()->LoadFromFile(source.c_str());
  // The rig controller is saved into the file, so that Ground arrives with it through the
  // reference and not as a change made afterwards.
  Node(L"Ground")->SetTMController(new RigTransformControl());
  GetCOREInterface()->SaveToFile(source.c_str());
  ResetAll();
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  INode* ground = NodeOf(helper, L"Ground");
  INode* house = NodeOf(helper, L"House");
  Box(L"Lamp", house);
  // This rig belongs to a node outside the reference and names Ground. It would be left pointing
  // at the placeholder if the exchange were not undone, which the check of GetRigRoot below rules
  // out.
  auto* rig = new RigTransformControl(ground);
  Box(L"Arm")->SetTMController(rig);
  // Put on after loading, so the reference itself loads normally and only the later clone runs
  // into the error.
  house->SetTMController(new UncopyableControl());
  // Taken after the whole scene is built and just before the call, so that any node left over or
  // lost shows as a difference.
  const std::vector<std::wstring> names = NodeNames();

  CloneBroadcasts clones;
  std::wstring error;
  try {
    // Run directly and not through Run, which would report the expected error as a failure.
    ScriptEngine::Run(L"Kelvarons.DuplicateKelvarons #(1)");
  } catch (const ScriptError& e) {
    error = e.Message();
  }
  // Searched for and not compared, so the script engine may add text of its own around the
  // message.
  EXPECT_NE(error.find(L"This controller cannot be copied"), std::wstring::npos) << WStr(error.c_str()).ToUTF8();
  EXPECT_EQ(clones.count, 0);
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(NodeNames(), names) << "no copy and no placeholder stays";
  EXPECT_EQ(NodeOf(helper, L"Ground"), ground);
  EXPECT_EQ(rig->GetRigRoot(), ground);
  // A suspension left behind by the error would keep later changes from being recorded for undo.
  EXPECT_FALSE(theHold.IsSuspended());
  EXPECT_TRUE(GetDuplicatedRecordList().Count() == 0);
  for (RefNode* record : helper->refNodes) EXPECT_EQ(record->IsLoaded(), TRUE);

  // The last proof that the source is whole again: a new edit is still learned and kept over a
  // reload.
  NodeOf(helper, L"Door")->SetWireColor(kRed);
  EXPECT_EQ(helper->Reload(), 1);
  EXPECT_EQ(NodeOf(helper, L"Door")->GetWireColor(), kRed);
}

} // namespace
