// The "KelvaronsHelper" mixin: every function reaching its operation with its
// arguments and result type, the host's answers to unknown ids and missing
// arguments, and scripts reading a loaded reference's records and nodes by
// one-based index.
#include "CoreInterfaceFixture.h"

#include "helper/KelvaronsHelperInterface.h"
#include "noderef/RefNode.h"
#include "script/FPParams.h"
#include "win/HostPaths.h"

#include <filesystem>

#include <string>
#include <vector>

namespace {

// Records which operation the dispatch called, with its arguments.
class RecordingMixin : public KelvaronsHelperInterface {
public:
  // Each int operation answers its own number, 10 to 19, so a dispatch that returned another
  // operation's result would fail on the value as well as on the recorded name.
  int Reload() override { return Called(L"Reload", 10); }
  int Unload() override { return Called(L"Unload", 11); }
  int Merge() override { return Called(L"Merge", 12); }
  int Dismiss() override { return Called(L"Dismiss", 13); }
  int Reset() override { return Called(L"Reset", 14); }
  int Overwrite() override { return Called(L"Overwrite", 15); }
  int SaveAs(const MCHAR* fileName) override { return Called(std::wstring(L"SaveAs ") + fileName, 16); }
  // The argument becomes part of the recorded text, so one string comparison checks the function
  // and its argument together.
  void PrintData(int mode) override { Called(L"PrintData " + std::to_wstring(mode), 0); }
  // Only the presence of ref is recorded, because a pointer has no fixed text to compare with. The
  // answer of Called is dropped here and 17 is returned directly.
  int Action(int index, ReferenceTarget* ref) override {
    Called(L"Action " + std::to_wstring(index) + (ref ? L" ref" : L" null"), 0);
    return 17;
  }
  int NumRefNodes() override { return Called(L"NumRefNodes", 18); }
  // The null result is enough, since the dispatch test compares the value of int results only and
  // checks the type of the others.
  ReferenceTarget* GetRefNode(int index) override {
    Called(L"GetRefNode " + std::to_wstring(index), 0);
    return nullptr;
  }
  int NumRefMaterials() override { return Called(L"NumRefMaterials", 19); }
  ReferenceTarget* GetRefMaterial(int index) override {
    Called(L"GetRefMaterial " + std::to_wstring(index), 0);
    return nullptr;
  }
  INodeTab GetNodes() override {
    Called(L"GetNodes", 0);
    return INodeTab();
  }
  void ShowDupNames() override { Called(L"ShowDupNames", 0); }

  // Holds one entry per call, in call order. Comparing it with a one-element vector therefore
  // proves that exactly one operation ran.
  std::vector<std::wstring> calls;

private:
  // Returns the answer it was given, so that an override can record the call and answer in one
  // expression.
  int Called(const std::wstring& what, int answer) {
    calls.push_back(what);
    return answer;
  }
};

using F = KelvaronsHelperInterface;

// Each row is invoked by id on its own mixin. The row then checks the recorded call, the type
// written into the result, the int value where there is one, and the result type that the
// descriptor states for the same id.
TEST(KelvaronsHelperMixinDispatch, EachFunctionReachesItsOperationWithItsArgumentsAndResultType) {
  struct Case {
    FunctionID fid;
    FPParams params;
    const wchar_t* call;
    ParamType2 resultType;
    // Compared only in rows whose type is TYPE_INT; the 0 in the other rows is a filler.
    int result;
  };
  // Arguments reach the operation unchanged: index 2 is recorded as "GetRefNode 2" and index 0 as
  // "GetRefMaterial 0", so the dispatch shifts nothing. The TYPE_REFTARG argument of kAction
  // carries no target and arrives as null, giving "Action 4 null".
  const Case cases[] = {
      {F::kReload, {}, L"Reload", TYPE_INT, 10},
      {F::kUnload, {}, L"Unload", TYPE_INT, 11},
      {F::kMerge, {}, L"Merge", TYPE_INT, 12},
      {F::kDismiss, {}, L"Dismiss", TYPE_INT, 13},
      {F::kReset, {}, L"Reset", TYPE_INT, 14},
      {F::kOverwrite, {}, L"Overwrite", TYPE_INT, 15},
      {F::kSaveAs, {FPValue(TYPE_STRING, L"C:/out.max")}, L"SaveAs C:/out.max", TYPE_INT, 16},
      {F::kPrintData, {FPValue(TYPE_INDEX, 1)}, L"PrintData 1", TYPE_VOID, 0},
      {F::kAction, {FPValue(TYPE_INT, 4), FPValue(TYPE_REFTARG)}, L"Action 4 null", TYPE_INT, 17},
      {F::kNumRefNodes, {}, L"NumRefNodes", TYPE_INT, 18},
      {F::kGetRefNode, {FPValue(TYPE_INDEX, 2)}, L"GetRefNode 2", TYPE_REFTARG, 0},
      {F::kNumRefMaterials, {}, L"NumRefMaterials", TYPE_INT, 19},
      {F::kGetRefMaterial, {FPValue(TYPE_INDEX, 0)}, L"GetRefMaterial 0", TYPE_REFTARG, 0},
      {F::kGetNodes, {}, L"GetNodes", TYPE_INODE_TAB, 0},
      {F::kShowDupNames, {}, L"ShowDupNames", TYPE_VOID, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A new mixin for each row starts with an empty call list, so the calls of earlier rows cannot
    // mix in.
    RecordingMixin mixin;
    FPValue result;
    // The rows are const while Invoke takes the address of a parameter list it may change, so it
    // gets a copy.
    FPParams params = c.params;
    // A fatal check, because the calls and the result mean nothing unless the dispatch found the
    // function.
    ASSERT_EQ(mixin.Invoke(c.fid, result, &params), FPS_OK);
    EXPECT_EQ(mixin.calls, std::vector<std::wstring>{c.call});
    EXPECT_EQ(result.type, c.resultType);
    if (c.resultType == TYPE_INT) {
      EXPECT_EQ(result.i, c.result);
    }
    // The descriptor publishes the function under the id the dispatch serves.
    const FPFunctionDef* def = mixin.GetDesc()->FindFunction(c.fid);
    // Fatal as well, since the definition is dereferenced next.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->result_type, c.resultType);
  }
}

// The two failures are reported in different ways: an unknown id comes back as a status value,
// while a known id without its arguments throws.
TEST(KelvaronsHelperMixinDispatch, UnknownIdsAnswerMinusOneAndMissingArgumentsRaiseTheRangeError) {
  RecordingMixin mixin;
  FPValue result;
  for (FunctionID fid : {FunctionID(15), FunctionID(-1), FunctionID(100)}) EXPECT_EQ(mixin.Invoke(fid, result), FPS_NO_SUCH_FUNCTION);
  // These are the five functions whose rows in the dispatch table carry arguments.
  for (FunctionID fid : {F::kSaveAs, F::kPrintData, F::kAction, F::kGetRefNode, F::kGetRefMaterial}) {
    SCOPED_TRACE(fid);
    try {
      // Without a parameter list the first read of an argument must throw, so the line after this
      // call is reached only when no error was raised.
      mixin.Invoke(fid, result);
      ADD_FAILURE() << "no error for missing arguments";
    } catch (const MAXException& e) {
      EXPECT_EQ(std::wstring(e.ErrorMessage().data()), L"Argument index out of bounds, passed into a MaxSDK::Array::at()");
    }
  }
  // The mixin is shared by both loops, so the empty list covers the three unknown ids as well as
  // the five calls without arguments.
  EXPECT_TRUE(mixin.calls.empty()) << "no operation runs without its arguments";
}

class KelvaronsHelperMixinTest : public CoreInterfaceFixture {
protected:
  // A source file with the nodes A and B (B with material M) and a
  // reference r to it, loaded.
  void AddLoadedReference() {
    const std::wstring path = PathOf(L"source.max");
    // The scene is reset after saving, so a node A or B found later can only have come from the
    // reference. Only B has a material, which gives the reference two node records but a single
    // material record.
    Run(L"box name:\"A\"\nb = box name:\"B\"\nb.material = standardMaterial name:\"M\"\nsaveMaxFile \"" + path +
        L"\" quiet:true\nresetMaxFile #noPrompt");
    Run(L"r = Kelvarons.AddKelvaron \"" + path + L"\"");
    // A fatal failure leaves just this function, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(Run(L"r.NumRefNodes()"), L"2");
  }
};

TEST_F(KelvaronsHelperMixinTest, ScriptsReadRecordsByOneBasedIndexAndUndefinedPastTheEnd) {
  ASSERT_NO_FATAL_FAILURE(AddLoadedReference());
  // With two records the valid script indices are 1 and 2. Both 3, past the end, and 0, before the
  // start, give undefined rather than an error.
  EXPECT_EQ(Run(L"#((r.GetRefNode 1).GetName(), (r.GetRefNode 2).GetName(), r.GetRefNode 3, r.GetRefNode 0)"),
            L"#(\"A\", \"B\", undefined, undefined)");
  // The one material record is M, found at index 1; index 2 is already past the end.
  EXPECT_EQ(Run(L"#(r.NumRefMaterials(), r.GetRefMaterial 1 == undefined, r.GetRefMaterial 2)"), L"#(1, false, undefined)");
  EXPECT_EQ(Run(L"for n in r.GetNodes() collect n.name"), L"#(\"A\", \"B\")");
}

TEST_F(KelvaronsHelperMixinTest, GetNodesLeavesOutARecordThatLostItsNode) {
  ASSERT_NO_FATAL_FAILURE(AddLoadedReference());
  KelvaronsHelper* helper = HelperOf(Node(L"source"));
  ASSERT_NE(helper, nullptr);
  // The C++ table counts from zero, so this is the record a script reads with index 1. Dropping
  // its reference leaves a record without a node.
  helper->refNodes[0]->DeleteReference(0);
  ASSERT_EQ(helper->refNodes[0]->GetNode(), nullptr);
  EXPECT_EQ(Run(L"for n in r.GetNodes() collect n.name"), L"#(\"B\")");
  // NumRefNodes counts records while GetNodes lists nodes, so the two differ by one here: 2
  // records, but only B in the list.
  EXPECT_EQ(Run(L"r.NumRefNodes()"), L"2") << "the record stays";
}

TEST_F(KelvaronsHelperMixinTest, ReloadUnloadAndShowDupNamesRunOnTheHelper) {
  ASSERT_NO_FATAL_FAILURE(AddLoadedReference());
  EXPECT_EQ(Run(L"r.Unload()"), L"2") << "both merged nodes are deleted";
  EXPECT_EQ(Run(L"#(getNodeByName \"A\", r.GetNodes())"), L"#(undefined, #())");
  // Unload removed the nodes but left r usable, so the same reference can be filled from its file
  // again.
  EXPECT_EQ(Run(L"r.Reload()"), L"1");
  EXPECT_EQ(Run(L"for n in r.GetNodes() collect n.name"), L"#(\"A\", \"B\")");
  // Clears what the earlier steps may have shown, so that the single record counted below is the
  // message of ShowDupNames.
  UIService::Get().ClearRecords();
  Run(L"r.ShowDupNames()");
  ASSERT_EQ(UIService::Get().Records().size(), 1u);
  EXPECT_EQ(UIService::Get().Records()[0].text, L"There are no duplicated names in this reference.");
}

TEST_F(KelvaronsHelperMixinTest, PrintDataListsShortlyByDefaultAndEveryRecordStateWithModeTwo) {
  ASSERT_NO_FATAL_FAILURE(AddLoadedReference());
  // The listener text accumulates, so it is cleared before each listing; otherwise the search for
  // the asterisks could match older output.
  the_listener->ClearText();
  Run(L"r.PrintData()");
  EXPECT_NE(Listener().find("Num RefNodes: 2"), std::string::npos) << Listener();
  EXPECT_EQ(Listener().find("***"), std::string::npos) << "the short listing by default";
  the_listener->ClearText();
  Run(L"r.PrintData mode:2");
  EXPECT_NE(Listener().find("***************************\nRefNode: A"), std::string::npos) << Listener();
}

// The steps build on each other and their order matters. Dismiss empties the reference, Reload
// fills it again so that Merge has nodes to leave behind, and Merge comes last because it ends the
// reference.
TEST_F(KelvaronsHelperMixinTest, TheWholeReferenceOperationsRunFromScripts) {
  ASSERT_NO_FATAL_FAILURE(AddLoadedReference());
  const std::wstring copy = FromNativePath(dir_ / "copy.max");
  EXPECT_EQ(Run(L"r.SaveAs \"" + copy + L"\""), L"1");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "copy.max"));
  Run(L"(getNodeByName \"A\").name = \"Renamed\"");
  // The script array is evaluated from left to right, so Reset has finished before the name is
  // looked up and the records are counted.
  EXPECT_EQ(Run(L"#(r.Reset(), (getNodeByName \"A\") != undefined, r.NumRefNodes())"), L"#(1, true, 2)")
      << "the rename was dropped";
  EXPECT_EQ(Run(L"#(r.Dismiss(), r.NumRefNodes(), getNodeByName \"A\")"), L"#(1, 0, undefined)");
  EXPECT_EQ(Run(L"r.Reload()"), L"1");
  // After the merge no reference is counted any more, yet B is still found: its node stays in the
  // scene without the reference.
  EXPECT_EQ(Run(L"#(r.Merge(), Kelvarons.NumKelvarons(), (getNodeByName \"B\") != undefined)"), L"#(1, 0, true)");
}

TEST_F(KelvaronsHelperMixinTest, SelectedInManagerIsReadFromTheBlock) {
  ASSERT_NO_FATAL_FAILURE(AddLoadedReference());
  KelvaronsHelper* helper = HelperOf(Node(L"source"));
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(KelvaronsHelper::IsSelectedInManager(helper), 1);
  Run(L"r.SelectedInManager = false");
  EXPECT_EQ(KelvaronsHelper::IsSelectedInManager(helper), 0);
  // A null helper counts as not selected, so a caller may pass the result of a failed lookup.
  EXPECT_EQ(KelvaronsHelper::IsSelectedInManager(nullptr), 0);
}

} // namespace
