// Failure reports as the user sees them: the chain of texts that each level
// adds, the "Reference Error" dialog that shows the result, and the state a
// report leaves behind.
#include "UtilFixture.h"

#include "util/ErrorReport.h"
#include "util/OperationState.h"
#include "util/ReferenceError.h"
#include "util/ReferenceErrorDialog.h"
#include "util/StepLabels.h"

#include "entry/Resources.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "win/WinUser.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Stands in for the reference helper behind the report hooks: a summary of
// fixed figures (or a damaged one that throws) and a log of what the report
// asked of it.
struct FakeHelperSide {
  // While true, Describe throws before filling any field, which drives the report's fallback text.
  // It is static and outlives a test, so SetUp puts it back to false.
  static inline bool damaged = false;
  // Hook calls in the order they came, so one comparison checks both which hooks ran and in what
  // order.
  static inline std::vector<std::string> calls;
  // Lets a test change the scene from inside the unload hook, in the middle of a report. Empty
  // means no extra work.
  static inline std::function<void()> onUnload;

  // Ignores the helper pointer, so the figures in the expected texts come from here alone.
  static void Describe(KelvaronsHelper*, ReferenceSummary& summary) {
    if (damaged)
      throw std::runtime_error("damaged");
    summary.nodeName = L"Kelvaron001";
    summary.refNodes = 12;
    summary.refMaterials = 3;
    summary.refLayers = 2;
    summary.nodesToDelete = 1;
    summary.renamedLayers = 0;
  }
  // Logs the operation state and the number of UI records at the moment of the call, which shows
  // what the report had already done by then. The count after "dialogs" takes in beeps too: one
  // shown report leaves a beep and a dialog, hence 2.
  static void Unload(KelvaronsHelper*) {
    calls.push_back("unload, state " + std::to_string(GetOperationState()) + ", dialogs " +
                    std::to_string(UIService::Get().Records().size()));
    // Calling an empty std::function throws std::bad_function_call, so the test is needed for
    // cases that set no extra work.
    if (onUnload)
      onUnload();
  }
  static void PostProcess() { calls.push_back("postprocess"); }
};

// A made-up, non-null address. It must not be dereferenced; Describe and Unload take the pointer
// unnamed and don't read through it.
KelvaronsHelper* const kHelper = reinterpret_cast<KelvaronsHelper*>(0x1000);

// Points the report hooks at FakeHelperSide and starts each test from the Idle state with an empty
// log. Tests run a report, then read the text back through ShownText, the hook calls from the log
// and the state from GetOperationState.
class ErrorReport : public UtilFixture {
protected:
  void SetUp() override {
    UtilFixture::SetUp();
    FakeHelperSide::damaged = false;
    FakeHelperSide::calls.clear();
    FakeHelperSide::onUnload = nullptr;
    ReferenceReportHooks hooks;
    hooks.describe = &FakeHelperSide::Describe;
    hooks.unload = &FakeHelperSide::Unload;
    hooks.postProcess = &FakeHelperSide::PostProcess;
    SetReferenceReportHooks(hooks);
    SetOperationState(Idle);
  }
  void TearDown() override {
    // Empty hooks cut the link to the fake. An onUnload left by a test may hold references to that
    // test's locals, which are gone by now.
    SetReferenceReportHooks(ReferenceReportHooks{});
    SetOperationState(Idle);
    GetCOREInterface()->ResetScene();
    UtilFixture::TearDown();
  }

  // The text the last error dialog showed, with its line breaks as "\n".
  std::wstring ShownText() {
    const auto& records = UIService::Get().Records();
    // Searches from the newest record back and skips other kinds, since a report also records a
    // beep.
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
      if (r->kind != UIRecord::Kind::Dialog)
        continue;
      // at() throws if the dialog has no such control text, so a missing control can't pass for an
      // empty message.
      std::wstring text = r->controlTexts.at(IDC_REFERENCE_ERROR_TEXT);
      std::wstring plain;
      // Drops a carriage return only when a line feed follows: "a\r\nb" becomes "a\nb", while a
      // lone "\r" stays and makes the comparison fail.
      for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
          plain += text[i];
      return plain;
    }
    // A non-fatal failure, because the fatal gtest macros return without a value and can't be used
    // in a function that returns a string.
    ADD_FAILURE() << "no error dialog was shown";
    return {};
  }
};

// Three levels: a host call fails, the merge adds its step, the batch reports.
void MergeThatFails() {
  try {
    // The code 0 given here is what the outermost level checks after two rethrows.
    throw MAXException(L"Invalid index passed into a Max SDK Tab::operator[]", 0);
  } catch (const MAXException& e) {
    // Passing the caught exception on puts its text below this level's header and step. The
    // catch-all branch has no such exception to pass, so its text would end with its own step.
    ThrowWithLastOperation(L"Error Merging File", StepLoadMerged, &e);
  } catch (...) {
    ThrowWithLastOperation(L"Unknown Error Merging File", StepLoadMerged);
  }
}

// The middle level: it catches what MergeThatFails composed and throws again with its own header
// and step in front, so the newest context comes first.
void LayerStepThatFails() {
  try {
    MergeThatFails();
  } catch (const MAXException& e) {
    ThrowWithLastOperation(L"Error Monitoring Layers", StepLayersExistedCheck, &e);
  }
}

TEST_F(ErrorReport, ThreeLevelsComposeIntoOneTextWithBothStepForms) {
  // A state other than Idle, so that the last check would notice if the report reset it.
  SetOperationState(PostProcess);
  try {
    LayerStepThatFails();
  } catch (const MAXException& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
    ReportOperationError(L"Error In PostProcess", StepPostSaveRestore, &e);
  }
  // Levels read from the outside in, with a blank line between them. The reporting level writes
  // "Last Operation:" with a space, while the levels added by throwing write "LastOperation:", and
  // both spellings are part of the expected text.
  EXPECT_EQ(ShownText(), L"Error In PostProcess\n"
                         L"Last Operation: Restore\n"
                         L"\n"
                         L"Error Monitoring Layers\n"
                         L"LastOperation: Existed Check\n"
                         L"\n"
                         L"Error Merging File\n"
                         L"LastOperation: Merged\n"
                         L"\n"
                         L"Invalid index passed into a Max SDK Tab::operator[]");
  // An operation report leaves the state to its caller.
  EXPECT_EQ(GetOperationState(), PostProcess);
}

TEST_F(ErrorReport, TheDialogIsResource132WithCarriageReturnLineBreaks) {
  ReportOperationError(L"Error Saving Reference", StepNone);
  const auto& records = UIService::Get().Records();
  // One report leaves two records, the beep before the dialog. The assertion also protects the
  // indexing below.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, UIRecord::Kind::Beep);
  EXPECT_EQ(records[0].type, MB_ICONERROR);
  const UIRecord& dialog = records[1];
  EXPECT_EQ(dialog.kind, UIRecord::Kind::Dialog);
  EXPECT_EQ(dialog.resourceId, 132);
  EXPECT_EQ(dialog.caption, L"Reference Error");
  EXPECT_EQ(dialog.owner, UIService::Get().GetMainWindow());
  EXPECT_TRUE(dialog.centred);
  // StepNone adds no step line, so the header stands alone.
  EXPECT_EQ(dialog.controlTexts.at(IDC_REFERENCE_ERROR_TEXT), L"Error Saving Reference");
  EXPECT_EQ(dialog.result, IDOK);

  UIService::Get().ClearRecords();
  // Answers the dialogs with IDOK through a policy; the part above got the same result without
  // setting one.
  UIService::Get().SetDialogPolicy([](const UIRecord&) { return std::vector<int>{IDOK}; });
  ReportOperationError(L"Error In PreProcess", StepNone, nullptr);
  ShowReferenceError(L"a\nb\n\nc");
  // Two calls with two records apiece make four, so the dialogs are at 1 and 3.
  ASSERT_EQ(UIService::Get().Records().size(), 4u);
  EXPECT_EQ(UIService::Get().Records()[1].result, IDOK);
  EXPECT_EQ(UIService::Get().Records()[3].controlTexts.at(IDC_REFERENCE_ERROR_TEXT), L"a\r\nb\r\n\r\nc");
}

TEST_F(ErrorReport, AReferenceReportSummarisesTheHelperAndLeavesTheStateIdle) {
  // Starts away from Idle, so the check for Idle further down proves that the report changed the
  // state.
  SetOperationState(Unloading);
  const MAXException inner(L"Error Collecting RefNode", 0);
  // With both flags TRUE the unload and the post-process hooks run; the next test passes FALSE
  // twice and expects neither.
  ReportReferenceError(kHelper, L"Error Unloading Reference", TRUE, TRUE, StepUnloadRemembered, &inner);

  // The helper's summary stands between the header and the step line, and the text of the inner
  // failure closes the report after a blank line.
  EXPECT_EQ(ShownText(), L"Error Unloading Reference\n"
                         L"Name: Kelvaron001\n"
                         L"RefNodes: 12, RefMaterials: 3, RefLayers: 2\n"
                         L"NodesToDelete: 1, RenamedLayers: 0\n"
                         L"LastOperation: Remembered\n"
                         L"\n"
                         L"Error Collecting RefNode");
  EXPECT_EQ(GetOperationState(), Idle);
  // The user sees the report first; then the reference is unloaded and the
  // batch closed.
  EXPECT_EQ(FakeHelperSide::calls, (std::vector<std::string>{"unload, state 0, dialogs 2", "postprocess"}));
}

TEST_F(ErrorReport, DamagedDataNoStepAndAForeignFailureAddOnlyWhatIsKnown) {
  // Describe now throws std::runtime_error. The report has to catch it and go on, or the text and
  // state checks below would not be reached.
  FakeHelperSide::damaged = true;
  SetOperationState(Dismissing);
  ReportReferenceError(kHelper, L"Unknown Error Dismissing Reference", FALSE, FALSE, StepNone);
  // "Unknown Reference Data" takes the place of the whole summary. StepNone adds no step line, and
  // without an inner exception no blank line or further text follows.
  EXPECT_EQ(ShownText(), L"Unknown Error Dismissing Reference\nUnknown Reference Data");
  EXPECT_TRUE(FakeHelperSide::calls.empty());
  EXPECT_EQ(GetOperationState(), Idle);
}

TEST_F(ErrorReport, QuietModeShowsNothingButKeepsEveryOtherEffect) {
  UIService::Get().SetQuietMode(true);
  SetOperationState(Loading);
  ReportReferenceError(kHelper, L"Error Loading Reference", TRUE, TRUE, StepLoadMerged);
  ReportOperationError(L"Error In PreProcess", StepNone);
  // Neither report leaves a record, so quiet mode suppresses the beep as well as the dialog.
  EXPECT_TRUE(UIService::Get().Records().empty());
  EXPECT_EQ(GetOperationState(), Idle);
  // The same two calls as for a shown report, with a record count of 0 because nothing was
  // displayed. Two reports ran, yet there is one pair of entries: ReportOperationError calls no
  // hook.
  EXPECT_EQ(FakeHelperSide::calls, (std::vector<std::string>{"unload, state 0, dialogs 0", "postprocess"}));
}

TEST_F(ErrorReport, AFailedLoadDeletesWhatItMergedThatIsStillInTheScene) {
  Interface* ip = GetCOREInterface();
  // Stays out of the merged table, so the cleanup must leave it in the scene.
  INode* survivor = ip->CreateObjectNode(nullptr);
  survivor->SetName(L"Local");
  Tab<INode*> merged;
  for (const wchar_t* name : {L"Box001", L"Box002", L"Box003"}) {
    INode* node = ip->CreateObjectNode(nullptr);
    node->SetName(name);
    merged.Append(node);
  }
  // The unload deletes one merged node and the scene gets a new one, which
  // may well take the freed node's place in memory: it must survive.
  const ULONG box002 = merged[1]->GetHandle();
  // Runs while the report is under way, after the table was handed over, so the table's second
  // entry is stale by the time the merged nodes are deleted. Finding the node by handle here
  // avoids using that pointer.
  FakeHelperSide::onUnload = [&] {
    ip->DeleteNode(ip->GetINodeByHandle(box002));
    ip->CreateObjectNode(nullptr)->SetName(L"Placeholder");
  };

  ReportMergeError(kHelper, L"Error Loading Reference", merged, TRUE, FALSE, StepLoadMerged);

  // The count of merged nodes comes right after the header. It is 3, the size of the table passed
  // in, although the unload deletes one of those nodes.
  EXPECT_EQ(ShownText(), L"Error Loading Reference\n"
                         L"Merged Nodes: 3\n"
                         L"Name: Kelvaron001\n"
                         L"RefNodes: 12, RefMaterials: 3, RefLayers: 2\n"
                         L"NodesToDelete: 1, RenamedLayers: 0\n"
                         L"LastOperation: Merged");
  std::vector<std::wstring> left;
  // Returning true keeps the enumeration going, so the list holds whatever the scene still
  // contains.
  ip->EnumerateNodes([&](INode* node) {
    left.push_back(node->GetName());
    return true;
  });
  // Box002 went in the unload hook, Box001 and Box003 in the report's own cleanup. Local was not
  // merged, and Placeholder appeared too late to be in the table.
  EXPECT_EQ(left, (std::vector<std::wstring>{L"Local", L"Placeholder"}));
  EXPECT_EQ(GetOperationState(), Idle);
}

// Every step id loads the label that failure reports print for it.
TEST_F(ErrorReport, StepLabelsLoadTheirTexts) {
  // Different ids may share a text, such as "Cleaned" for loading, saving and layers. Spelling
  // counts: "Lighting2" and "Lighting 2" are separate labels, and reports print them as they
  // stand.
  const std::pair<int, const wchar_t*> steps[] = {
      {StepLoadCleaned, L"Cleaned"},
      {StepLoadMerged, L"Merged"},
      {StepLoadLayersCollected, L"Layers Collected"},
      {StepLoadLayersParentCollected, L"Layers Parent Collected"},
      {StepLoadMaterialsMonitored, L"Materials Monitored"},
      {StepLoadNodesToDeleteCollected, L"Nodes To Delete Collected"},
      {StepLoadNodesMonitored, L"Nodes Monitored"},
      {StepLoadMaterialsAddedToScene, L"Materials Added To Scene"},
      {StepLoadNodesDeleted, L"Nodes Deleted"},
      {StepLoadPreLoaded, L"PreLoaded"},
      {StepLoadUndoCleared, L"Undo Cleared"},
      {StepUnloadUndoCleared, L"Undo Cleared"},
      {StepUnloadHoldChecked, L"Hold Checked"},
      {StepUnloadRemembered, L"Remembered"},
      {StepUnloadLightened, L"Lightened"},
      {StepUnloadNodesDeleted, L"Nodes Deleted"},
      {StepUnloadLighting2, L"Lighting2"},
      {StepUnloadLightingNormal, L"Lighting Normal"},
      {StepPreSaveCleaned, L"Cleaned"},
      {StepPreSaveRemembered, L"Remembered"},
      {StepPreSaveLinking, L"Linking"},
      {StepPreSaveLocDepCollect, L"LocDep Collect"},
      {StepPreSaveLighting2, L"Lighting 2"},
      {StepPostSaveLightingRestore, L"Lighting Restore"},
      {StepPostSaveLinkingRestore, L"Linking Restore"},
      {StepPostSaveRestore, L"Restore"},
      {StepLayersCleaned, L"Cleaned"},
      {StepLayersMonitored, L"Monitored"},
      {StepLayersStored, L"Stored"},
      {StepMergeInitialized, L"Initialized"},
      {StepMergeSceneMtls, L"Scene Mtls"},
      {StepMergeMerged, L"Merged"},
      {StepMergeXRefCheck, L"XRef Check"},
      {StepLayersExistedCheck, L"Existed Check"},
      {StepLayersNewLayerName, L"New Layer Name"},
      {StepLayersRenaming, L"Renaming"},
      {StepPostSaveLightingRestore2, L"Lighting Restore 2"},
      {StepOverrideLocDep, L"Override LocDep"},
      {StepGetAnimByPath, L"GetAnimByPath"},
      {StepDefaultOverride, L"Default Override"},
      {StepPblock1PreOverride, L"Pblock1 PreOverride"},
      {StepPblock2PreOverride, L"Pblock2 PreOverride"},
      {StepDefaultOverride2, L"Default Override"},
      {StepSetAnim, L"SetAnim"},
      {StepNodePreTransfer, L"PreTransfer"},
      {StepNodePostTransfer, L"PostTransfer"},
      {StepNodeTransfer, L"Transfer"},
      {StepNodeCleaned, L"Cleaned"},
      {StepNodeOverrideRef, L"Override Ref"},
      {StepOverrideName, L"Override Name"},
      {StepOverrideMaterial, L"Override Material"},
      {StepOverrideParent, L"Override Parent"},
      {StepOverrideGrouping, L"Override Grouping"},
      {StepOverrideLayer, L"Override Layer"},
      {StepOverrideObjectOffsetTM, L"Override Object Offset TM"},
      {StepOverrideSkinPose, L"Override Skin Pose"},
      {StepOverrideWireColor, L"Override Wire Color"},
      {StepOverrideHidden, L"Override Hidden"},
      {StepOverrideFrozen, L"Override Frozen"},
      {StepOverridePropsDisplay, L"Override Props Display"},
      {StepOverridePropsRender, L"Override Props Render"},
      {StepOverridePropsUser, L"Override Props User"},
      {StepOverridePropsBone, L"Override Props Bone"},
      {StepOverrideTMLocksFlags, L"Override TM Locks Flags"},
      {StepOverrideExclList, L"Override Excl List"},
      {StepOverrideObjLocDep, L"Override Obj Loc Dep"},
      {StepOverrideChildren, L"Override Children"},
      {StepOverrideSelectionSets, L"Override Selection Sets"},
      {StepOverrideExclListMisc, L"Override Excl List Misc"},
  };
  for (const auto& [id, text] : steps) {
    const MCHAR* loaded = GetString(id);
    // Stops before the next line builds a std::wstring from a null pointer, which is undefined
    // behaviour. The id in the message tells which row failed.
    ASSERT_NE(loaded, nullptr) << id;
    EXPECT_EQ(std::wstring(loaded), text) << id;
  }
}

} // namespace
