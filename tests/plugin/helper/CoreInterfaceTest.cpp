// The core interface "Kelvarons" driven by scripts: references added without
// loading, listed, counted, found by position and removed; its properties
// and settings; operations on positions that name no helper; the manager
// queries, the About box and the dispatch's answers.
#include "CoreInterfaceFixture.h"

#include "helper/CoreInterfaceAbout.h"
#include "notify/Notify.h"
#include "scene/LayerManager.h"
#include "util/Settings.h"
#include "util/SessionFlags.h"
#include "win/ShellExecute.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Gives the tests two shortcuts over the script fixture: Add puts an unloaded reference into the
// scene, and IniText shows what has reached the settings file. The tests mostly run script text
// and compare the printed value, so their expected strings are in the script's own notation, such
// as `#(1, true)`.
class CoreInterfaceTest : public CoreInterfaceFixture {
protected:
  // Adds a reference to file of the test folder without loading it; the
  // script variable var holds the node.
  void Add(const wchar_t* var, const wchar_t* file, const std::wstring& more = L"") {
    // The text of more follows load:false directly, so it must begin with a space, as the proxy
    // arguments in the first test do.
    Run(std::wstring(var) + L" = Kelvarons.AddKelvaron \"" + PathOf(file) + L"\" load:false" + more);
  }

  // Reads host.ini anew on each call, so a test sees what has been written to disk by then. A file
  // that does not exist gives empty text, so a check that a key is absent passes in that case too.
  std::string IniText() const {
    std::ifstream in(dir_ / "host.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(CoreInterfaceTest, AddedReferencesAreNamedAfterTheirFilesAndCarryTheirParameters) {
  GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Props");
  // The layer is made current before anything is added, because a new helper node is expected on
  // the current layer; the first expectation below reads it back from b.
  ASSERT_TRUE(GetCOREInterface13()->GetLayerManager()->SetCurrentLayer(L"Props"));
  Add(L"a", L"house.max");
  Add(L"b", L"house.final.max", L" proxyFileName:\"p.max\" active:false proxyViewport:true");

  // The name ends at the first dot of the file name: house.final.max gives "house", not
  // "house.final". That name is taken by a, so b becomes house001.
  EXPECT_EQ(Run(L"#(a.name, b.name, b.isFrozen, b.layer.name)"), L"#(\"house\", \"house001\", true, \"Props\")");
  // The path is compared inside the script and only true is printed, so the expected text does not
  // depend on where the test folder is.
  EXPECT_EQ(Run(L"#(b.FileName == \"" + PathOf(L"house.final.max") +
                L"\", b.ProxyFileName, b.Active, b.UseProxyInViewport, b.UseProxyInRender, b.SelectedInManager)"),
            L"#(true, \"p.max\", false, true, false, true)");
  // Since a was added without further arguments, it shows the defaults: active, with no proxy file
  // and no proxy in the viewport.
  EXPECT_EQ(Run(L"#(a.Active, a.ProxyFileName, a.UseProxyInViewport)"), L"#(true, \"\", false)");
  // The helper writes its own parameters quietly, then listens again.
  EXPECT_EQ(HelperOf(Node(L"house001"))->accessorEnabled, 1);
  EXPECT_EQ(HelperOf(Node(L"house"))->loaded, 0) << "nothing is merged without load";
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

TEST_F(CoreInterfaceTest, HelperNodesAreCountedListedAndFoundByPosition) {
  Add(L"a", L"first.max");
  Run(L"bx = box name:\"Crate\"");
  Add(L"b", L"second.max");
  // A helper node below another node is listed after its parent.
  Run(L"b.parent = bx");

  EXPECT_EQ(Run(L"Kelvarons.NumKelvarons()"), L"2");
  EXPECT_EQ(Run(L"Kelvarons.GetAllKelvarons()"), L"#($first, $second)");
  // Script positions start at 1. With two helpers, 3 is one past the last and 0 lies before the
  // first; both give undefined instead of an error.
  EXPECT_EQ(Run(L"#(Kelvarons.GetKelvaron 1, Kelvarons.GetKelvaron 2, Kelvarons.GetKelvaron 3, Kelvarons.GetKelvaron 0)"),
            L"#($first, $second, undefined, undefined)");
  // The helper's own mixin is reached through its node.
  EXPECT_EQ(Run(L"(Kelvarons.GetKelvaron 1).KelvaronsHelper"), L"<Interface:KelvaronsHelper>");
}

TEST_F(CoreInterfaceTest, OperationsOnPositionsThatNameNoHelperDoNothing) {
  Add(L"a", L"first.max");
  // With two helpers in the scene, 3 is the first position past the end, while 0 and -1 lie below
  // the first. The empty array covers a call that names no position at all.
  Add(L"b", L"second.max");
  // Positions that name no helper do nothing at all.
  for (const wchar_t* script : {L"Kelvarons.ReloadKelvarons #(3, 0, -1)", L"Kelvarons.ResetKelvarons #()",
                                L"Kelvarons.MergeKelvarons #(7)", L"Kelvarons.DuplicateKelvarons #(3)"}) {
    SCOPED_TRACE(WStr(script).ToUTF8());
    EXPECT_EQ(ErrorOf(script), L"");
  }
}

// What the node pre-delete notification saw.
struct DeleteWatch {
  // Names in the order the notifications arrive, including those of nodes that the handler itself
  // deletes.
  std::vector<std::wstring> deleted;
  // One entry for each name in deleted, taken while the node is going. It has to be sampled here
  // because the flag is off again once the removal has returned.
  std::vector<BOOL> removingFlag;
  // Deleted by the handler when the first node is deleted, as a dismissed
  // reference may take other nodes with it.
  std::wstring alsoDelete;
  // While set, the handler throws after recording the node, so the removal fails in the middle of
  // its work.
  bool refuse = false;

  // Static, because the host calls a plain function and hands back the pointer given at
  // registration. The notification comes before the deletion, so the node can still be asked for
  // its name.
  static void Seen(void* param, NotifyInfo* info) {
    auto* watch = static_cast<DeleteWatch*>(param);
    auto* node = static_cast<INode*>(info->callParam);
    watch->deleted.push_back(node->GetName());
    watch->removingFlag.push_back(IsRemovingReferences());
    if (watch->refuse) throw MAXException(L"the node refuses to go", 0);
    if (!watch->alsoDelete.empty()) {
      INode* other = GetCOREInterface()->GetINodeByName(watch->alsoDelete.c_str());
      // Emptied before the deletion below, because DeleteNode brings the host back into this
      // handler. With the name still set, the nested call would look up and delete the same node
      // again.
      watch->alsoDelete.clear();
      if (other) GetCOREInterface()->DeleteNode(other);
    }
  }
};

class DeleteWatchTest : public CoreInterfaceTest {
protected:
  // The base fixture goes first here and last in TearDown, so the handler is registered only while
  // the host is set up. It must be gone before watch_ is destroyed, since the host keeps its
  // address.
  void SetUp() override {
    CoreInterfaceTest::SetUp();
    RegisterNotification(DeleteWatch::Seen, &watch_, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  void TearDown() override {
    // The host finds the registration by function and parameter together, so both must match those
    // given in SetUp.
    UnRegisterNotification(DeleteWatch::Seen, &watch_, NOTIFY_SCENE_PRE_DELETED_NODE);
    CoreInterfaceTest::TearDown();
  }
  DeleteWatch watch_;
};

TEST_F(DeleteWatchTest, RemovingDeletesEachNamedHelperNodeOnceUnderTheRemovingFlag) {
  Add(L"a", L"first.max");
  Add(L"b", L"second.max");
  Add(L"c", L"third.max");
  Run(L"box name:\"Crate\"");
  // The rename is there to leave an entry in the undo buffer. Without the check that the count is
  // above zero, the later expectation of zero would prove nothing.
  theHold.Begin();
  Node(L"Crate")->SetName(L"Chest");
  theHold.Accept(L"rename");
  ASSERT_GT(theHold.UndoCount(), 0);

  // Of the four positions only 2 names a helper: its repetition must not delete twice, and 9 and 0
  // are out of range. One deletion is therefore expected.
  Run(L"Kelvarons.RemoveKelvarons #(2, 2, 9, 0)");
  EXPECT_EQ(watch_.deleted, (std::vector<std::wstring>{L"second"}));
  EXPECT_EQ(watch_.removingFlag, (std::vector<BOOL>{TRUE}));
  EXPECT_FALSE(IsRemovingReferences());
  EXPECT_EQ(theHold.UndoCount(), 0) << "the undo buffer may name what was deleted";
  EXPECT_EQ(Run(L"Kelvarons.GetAllKelvarons()"), L"#($first, $third)");

  // An empty table removes nothing and leaves the flag off.
  Run(L"Kelvarons.RemoveKelvarons #()");
  EXPECT_EQ(watch_.deleted.size(), 1u);
  EXPECT_FALSE(IsRemovingReferences());

  Run(L"Kelvarons.RemoveAllKelvarons()");
  // The watch is not cleared between the calls, so "second" from the first removal stays at the
  // front and the two remaining helpers follow in scene order.
  EXPECT_EQ(watch_.deleted, (std::vector<std::wstring>{L"second", L"first", L"third"}));
  EXPECT_EQ(Run(L"Kelvarons.NumKelvarons()"), L"0");
  EXPECT_NE(Node(L"Chest"), nullptr) << "other nodes stay";
  EXPECT_FALSE(IsRemovingReferences());
}

TEST_F(DeleteWatchTest, AHelperNodeDeletedWhileAnotherIsRemovedIsNotDeletedAgain) {
  Add(L"a", L"first.max");
  Add(L"b", L"second.max");
  Add(L"c", L"third.max");
  // Deleting first makes the handler delete third, which the same call still has on its list. It
  // must be recorded once only, and second must not go in its place.
  watch_.alsoDelete = L"third";
  Run(L"Kelvarons.RemoveKelvarons #(1, 3)");
  EXPECT_EQ(watch_.deleted, (std::vector<std::wstring>{L"first", L"third"}));
  EXPECT_EQ(Run(L"Kelvarons.GetAllKelvarons()"), L"#($second)");
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

TEST_F(DeleteWatchTest, AFailedRemovalIsReportedAndStillClearsTheRemovingFlag) {
  // The failure is written to the listener in both modes; only the dialog depends on quiet mode.
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    ResetAll();
    UIService::Get().SetQuietMode(quiet);
    // Dialog records and listener text are emptied in each pass, so that the report of the first
    // pass cannot satisfy the checks of the second.
    UIService::Get().ClearRecords();
    the_listener->ClearText();
    Add(L"a", L"first.max");
    watch_.refuse = true;
    EXPECT_EQ(ErrorOf(L"Kelvarons.RemoveAllKelvarons()"), L"") << "the failure is reported, not raised";
    // Switched off at once, so that a later deletion seen by the handler does not throw.
    watch_.refuse = false;
    EXPECT_FALSE(IsRemovingReferences());
    EXPECT_NE(Listener().find("\nError Removing References"), std::string::npos) << Listener();
    EXPECT_NE(Listener().find("the node refuses to go"), std::string::npos) << Listener();
    int dialogs = 0;
    for (const UIRecord& r : UIService::Get().Records())
      if (r.kind == UIRecord::Kind::Dialog && r.caption == L"Reference Error") ++dialogs;
    EXPECT_EQ(dialogs, quiet ? 0 : 1);
  }
}

TEST_F(CoreInterfaceTest, PropertiesAndSettingsReadAndWriteTheirSettings) {
  EXPECT_EQ(Run(L"Kelvarons.ShowDuplicatedNamesWarning"), L"true");
  // The setting is stored the other way round: turning the warning off writes
  // HideDuplicatedNamesWarning=1.
  Run(L"Kelvarons.ShowDuplicatedNamesWarning = false");
  EXPECT_EQ(Run(L"Kelvarons.ShowDuplicatedNamesWarning"), L"false");
  EXPECT_NE(IniText().find("HideDuplicatedNamesWarning=1"), std::string::npos) << IniText();

  // One setting is reached by three ways: the property, the pair of script functions and
  // IsSaveRefsAsMerged. A value written by one must be read by the others.
  Run(L"Kelvarons.SaveKelvaronsAsMerged = true");
  EXPECT_TRUE(IsSaveRefsAsMerged());
  EXPECT_EQ(Run(L"Kelvarons.SaveRefsAsMerged()"), L"true");
  Run(L"Kelvarons.SetSaveRefsAsMerged false");
  EXPECT_EQ(Run(L"Kelvarons.SaveKelvaronsAsMerged"), L"false");

  EXPECT_EQ(Run(L"Kelvarons.MergeForNetworkRender()"), L"false");
  Run(L"Kelvarons.SetMergeForNetworkRender true");
  EXPECT_EQ(Run(L"Kelvarons.MergeForNetworkRender()"), L"true");

  Run(L"Kelvarons.PrintTimes true");
  EXPECT_EQ(GetPrintTimes(), 1);
  Run(L"Kelvarons.PrintTimes false");
  EXPECT_EQ(GetPrintTimes(), 0);
}

TEST_F(CoreInterfaceTest, TheManagerIsNeverShownInAHeadlessHost) {
  EXPECT_EQ(Run(L"Kelvarons.IsManagerOpen()"), L"false");
  // Closing is answered with OK even though no manager is open.
  EXPECT_EQ(Run(L"Kelvarons.CloseManager()"), L"OK");
  // Opening runs the script function; its error shows as script errors show.
  EXPECT_EQ(Run(L"Kelvarons.OpenManager()"), L"OK");
  EXPECT_NE(Listener().find("OpenKelvaronsManager"), std::string::npos) << Listener();
  EXPECT_EQ(Run(L"Kelvarons.IsManagerOpen()"), L"false");
}

TEST_F(CoreInterfaceTest, DispatchAnswersUnknownIdsAndRaisesOnMissingArguments) {
  // Invoke is called directly, without a script in between, so that unknown ids and an empty
  // argument list reach the dispatch as they are.
  KelvaronsInterface* fi = GetKelvaronsInterface();
  FPValue result;
  // The ids have gaps: 15 lies between AddKelvaron (0) and Action (18), and 28 lies above the
  // property ids 23 to 26. Neither may fall through to a neighbouring function.
  EXPECT_EQ(fi->Invoke(15, result), FPS_NO_SUCH_FUNCTION);
  EXPECT_EQ(fi->Invoke(28, result), FPS_NO_SUCH_FUNCTION);
  // The counterpart to the loop below: a function without arguments succeeds on the same empty
  // list.
  EXPECT_EQ(fi->Invoke(KelvaronsInterface::kNumKelvarons, result), FPS_OK);
  EXPECT_EQ(result.type, TYPE_INT);
  for (FunctionID fid : {KelvaronsInterface::kGetKelvaron, KelvaronsInterface::kAddKelvaron,
                         KelvaronsInterface::kRemoveKelvarons, KelvaronsInterface::kSetShowDuplicatedNamesWarning}) {
    SCOPED_TRACE(fid);
    try {
      fi->Invoke(fid, result);
      // Reached only if Invoke returns. The failure is recorded and the loop goes on with the next
      // id.
      ADD_FAILURE() << "no error for missing arguments";
    } catch (const MAXException& e) {
      EXPECT_EQ(std::wstring(e.ErrorMessage().data()), L"Argument index out of bounds, passed into a MaxSDK::Array::at()");
    }
  }
  EXPECT_EQ(Run(L"Kelvarons.NumKelvarons()"), L"0") << "nothing was added";
}

TEST_F(CoreInterfaceTest, AboutShowsTheVersionAndItsLinkOpensTheWebAddress) {
  UIRecord seen;
  // The dialog is copied while it is up, because its control texts are checked after About has
  // returned. The answer IDOK closes it.
  UIService::Get().SetDialogPolicy([&](const UIRecord& dialog) {
    seen = dialog;
    return std::vector<int>{IDOK};
  });
  Run(L"Kelvarons.About()");
  EXPECT_EQ(seen.resourceId, IDD_ABOUT);
  EXPECT_EQ(seen.controlTexts[IDC_ABOUT_VERSION], L"1.12.00");
  ASSERT_FALSE(UIService::Get().Records().empty());
  EXPECT_EQ(UIService::Get().Records().back().result, 1);

  ClearShellExecuteRecords();
  // The same notification code as the click below but from another control, so the handler has to
  // look at the sender's id before it opens anything.
  NMHDR other{nullptr, IDOK, static_cast<UINT>(-2)};
  AboutDlgProc(nullptr, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_TRUE(GetShellExecuteRecords().empty());
  NMHDR click{nullptr, IDC_ABOUT_LINK, static_cast<UINT>(-2)};
  EXPECT_EQ(AboutDlgProc(nullptr, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click)), TRUE);
  ASSERT_EQ(GetShellExecuteRecords().size(), 1u);
  EXPECT_EQ(GetShellExecuteRecords()[0].verb, L"open");
  EXPECT_EQ(GetShellExecuteRecords()[0].file, kAboutWebAddress);
  EXPECT_EQ(GetShellExecuteRecords()[0].showCommand, SW_SHOWNORMAL);
}

TEST_F(CoreInterfaceTest, ACancelledFileDialogChangesNothing) {
  Add(L"a", L"first.max");
  // Set beforehand so that a dialog which touches the selection before it knows the answer would
  // be noticed.
  Run(L"a.SelectedInManager = true");
  SetOpenFileDialogPolicy(nullptr); // cancelled at once
  Run(L"Kelvarons.AddKelvaronDialog()");
  EXPECT_EQ(Run(L"#(Kelvarons.NumKelvarons(), a.SelectedInManager)"), L"#(1, true)");
  // A cancelled dialog must not store its folder either.
  EXPECT_EQ(IniText().find("LastFileDir"), std::string::npos) << IniText();
}

} // namespace
