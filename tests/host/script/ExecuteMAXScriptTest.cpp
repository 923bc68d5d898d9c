// ExecuteMAXScriptScript as plug-ins call it: the last value as an FPValue,
// quiet and logged errors, the record of runs, and the exact one-line
// scripts the settings code runs.
#include "host/support/TestFolder.h"
#include "script/ExecuteMAXScript.h"
#include "script/FPInterface.h"
#include "script/Listener.h"
#include "win/HostPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs short scripts through ExecuteMAXScriptScript and checks everything a caller can observe:
// the return value, the FPValue it fills, the listener text, the error log and the record of runs.
// Listener, log, run record and ini path are process-wide state, so the fixture resets them before
// a test body runs; the tests count log entries and runs from zero. The settings tests go through
// a real ini file that the scripts find with getMAXIniFile(). The last test publishes a small
// interface and carries a value from one run to the next in a script global.
class ExecuteScript : public ::testing::Test {
protected:
  void SetUp() override {
    // The running test's name is part of the file name, so two tests of this fixture do not work
    // on the same ini file.
    ini_ = TestFolder() / ("kv_exec_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
    // A file left by an earlier, aborted run would already hold keys, and the checks for an absent
    // key would then fail.
    fs::remove(ini_);
    SetMaxIniFilePath(FromNativePath(ini_));
    ClearScriptRuns();
    ClearScriptErrorLog();
    the_listener->ClearText();
  }
  void TearDown() override {
    SetMaxIniFilePath(L"");
    fs::remove(ini_);
    the_listener->ClearText();
  }
  fs::path ini_;
};

TEST_F(ExecuteScript, LastValueBecomesTheResult) {
  FPValue r;
  // Two expressions in one script: the integer 1 is dropped and the string of the last expression
  // comes back. The same r is reused for the calls below, so each call must also replace the
  // previous type.
  ASSERT_TRUE(ExecuteMAXScriptScript(L"1; \"text\"", MAXScript::Dynamic, TRUE, &r, TRUE));
  EXPECT_EQ(r.type, TYPE_STRING);
  EXPECT_STREQ(r.s, L"text");
  ASSERT_TRUE(ExecuteMAXScriptScript(L"6 * 7", MAXScript::Dynamic, TRUE, &r, TRUE));
  EXPECT_EQ(r.type, TYPE_INT);
  EXPECT_EQ(r.i, 42);
  ASSERT_TRUE(ExecuteMAXScriptScript(L"1 < 2", MAXScript::Dynamic, TRUE, &r, TRUE));
  EXPECT_EQ(r.type, TYPE_BOOL);
  EXPECT_EQ(r.i, TRUE);
  ASSERT_TRUE(ExecuteMAXScriptScript(L"#(1, 2)", MAXScript::Dynamic, TRUE, &r, TRUE));
  ASSERT_EQ(r.type, TYPE_INT_TAB);
  EXPECT_EQ(r.i_tab->Count(), 2);
  // Success with TYPE_VOID: the call returns true although there is no value, so a caller has to
  // look at the return value, not the type, to detect an error.
  ASSERT_TRUE(ExecuteMAXScriptScript(L"undefined", MAXScript::Dynamic, TRUE, &r, TRUE));
  EXPECT_EQ(r.type, TYPE_VOID);
}

TEST_F(ExecuteScript, ErrorsGoWhereTheFlagsSay) {
  // Starts as an integer, so that the void type checked below proves the failing call overwrote
  // it.
  FPValue r(TYPE_INT, 5);
  // Quiet with logging on: the message goes to the error log and the listener stays empty.
  EXPECT_FALSE(ExecuteMAXScriptScript(L"Kelvarons_Manager_Missing.open", MAXScript::Dynamic, TRUE, &r, TRUE));
  EXPECT_EQ(r.type, TYPE_VOID);
  ASSERT_EQ(GetScriptErrorLog().size(), 1u);
  EXPECT_EQ(GetScriptErrorLog()[0], L"-- Runtime error in line 1: Unknown property: \"open\" in undefined");
  EXPECT_EQ(the_listener->Text(), L"");

  // Quiet with logging off: the error is dropped, so the log still has its one entry. A null
  // result pointer is accepted here.
  EXPECT_FALSE(ExecuteMAXScriptScript(L"throw \"quiet\"", MAXScript::Dynamic, TRUE, nullptr, FALSE));
  EXPECT_EQ(GetScriptErrorLog().size(), 1u);
  EXPECT_EQ(the_listener->Text(), L"");

  EXPECT_FALSE(ExecuteMAXScriptScript(L"x = 1\nthrow \"loud\"", MAXScript::Dynamic, FALSE, nullptr, TRUE));
  EXPECT_EQ(the_listener->Text(), L"-- Runtime error in line 2: loud\n");

  const auto& runs = GetScriptRuns();
  // Failed runs are recorded too, in call order, so index 2 is the loud one. Its stored error
  // lacks the line break that the listener text ends with.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].text, L"x = 1\nthrow \"loud\"");
  EXPECT_EQ(runs[2].source, MAXScript::Dynamic);
  EXPECT_FALSE(runs[2].quietErrors);
  EXPECT_FALSE(runs[2].succeeded);
  EXPECT_EQ(runs[2].error, L"-- Runtime error in line 2: loud");
  // The first run passed &r, which the record keeps as a wanted result.
  EXPECT_TRUE(runs[0].wantedResult);
}

// The settings lines, exactly as the plug-in sends them.
TEST_F(ExecuteScript, SettingsLinesReadAndWriteTheIniFile) {
  FPValue r;
  ASSERT_TRUE(ExecuteMAXScriptScript(L"GetINISetting (getMAXIniFile()) \"Kelvarons\" \"PrintTimes\";", 2, TRUE, &r, TRUE));
  ASSERT_EQ(r.type, TYPE_STRING);
  EXPECT_STREQ(r.s, L"");
  ASSERT_TRUE(ExecuteMAXScriptScript(L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"PrintTimes\" \"1\";", 2, TRUE, nullptr, TRUE));
  ASSERT_TRUE(ExecuteMAXScriptScript(L"GetINISetting (getMAXIniFile()) \"Kelvarons\" \"PrintTimes\";", 2, TRUE, &r, TRUE));
  EXPECT_STREQ(r.s, L"1");

  // The value is read once into KVMFNR and then tested: an empty string gives -1, other text is
  // converted. "7" gives 7, while "yes" does not convert, so the script ends in undefined and r
  // becomes TYPE_VOID.
  const wchar_t* read =
      L"KVMFNR=(GetINISetting (getMAXIniFile()) \"Kelvarons\" \"MergeForNetworkRender\");"
      L"if KVMFNR==\"\" then -1 else KVMFNR as integer";
  struct Case {
    const wchar_t* stored; // null: absent
    ParamType2 type;
    int value;
  };
  // The absent case has to come first, because the later cases write the key and nothing removes
  // it before TearDown.
  const Case cases[] = {{nullptr, TYPE_INT, -1}, {L"7", TYPE_INT, 7}, {L"-5", TYPE_INT, -5}, {L"yes", TYPE_VOID, 0}};
  for (const Case& c : cases) {
    if (c.stored) {
      const std::wstring write = std::wstring(L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"MergeForNetworkRender\" \"") +
                                 c.stored + L"\"";
      ASSERT_TRUE(ExecuteMAXScriptScript(write.c_str(), 2, TRUE, nullptr, TRUE));
    }
    ASSERT_TRUE(ExecuteMAXScriptScript(read, 2, TRUE, &r, TRUE));
    EXPECT_EQ(r.type, c.type) << (c.stored ? WStr(c.stored).ToUTF8() : "absent");
    // For a void result the table's 0 is a filler, so the value is compared just for integers.
    if (c.type == TYPE_INT) {
      EXPECT_EQ(r.i, c.value);
    }
  }
}

// A global set by one run is there for the next, as the merge's layer lines
// need.
class LayerOptions : public FPStaticInterface {
public:
  LayerOptions() : FPStaticInterface(Interface_ID(0x4B56FF03, 0x1), L"KVLayerTest", 0, nullptr, FP_CORE) {
    AppendFunction({0, L"GetDuplicateLayerWithoutSameHierarchyOnMerge", 0, TYPE_BOOL, {}});
    // persist defaults to TRUE, so if persist:false got lost on the way, persisted would end up
    // TRUE and the test would notice.
    AppendFunction({1, L"setDuplicateLayerWithoutSameHierarchyOnMerge", 0, TYPE_VOID,
                    {FPParamDef::Positional(L"on", TYPE_BOOL), FPParamDef::Keyword(L"persist", TYPE_BOOL, FPValue(TYPE_BOOL, TRUE))}});
  }
  BOOL on = TRUE;
  BOOL persisted = FALSE;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    if (fid == 0) result.LoadBool(on);
    else if (fid == 1) {
      on = p->params[0].i;
      persisted = p->params[1].i;
    } else return FPS_NO_SUCH_FUNCTION;
    return FPS_OK;
  }
};

TEST_F(ExecuteScript, GlobalsSurviveBetweenRuns) {
  LayerOptions layers;
  // The adjacent literals join into one line whose semicolon separates the two statements. KVLRD
  // saves the current TRUE before the setter turns the option off.
  ASSERT_TRUE(ExecuteMAXScriptScript(L"KVLRD=KVLayerTest.GetDuplicateLayerWithoutSameHierarchyOnMerge();"
                                     L"KVLayerTest.setDuplicateLayerWithoutSameHierarchyOnMerge false persist:false",
                                     2, TRUE, nullptr, TRUE));
  EXPECT_EQ(layers.on, FALSE);
  ASSERT_TRUE(ExecuteMAXScriptScript(L"KVLayerTest.setDuplicateLayerWithoutSameHierarchyOnMerge KVLRD persist:false", 2,
                                     TRUE, nullptr, TRUE));
  // The option can return to TRUE here only if KVLRD kept its value from the previous run.
  EXPECT_EQ(layers.on, TRUE);
  EXPECT_EQ(layers.persisted, FALSE);
}

} // namespace
