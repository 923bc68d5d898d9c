// Settings in the host's INI file: the exact script lines the plug-in hands
// the script engine, the file they leave on disk, and the readers' tables.
#include "UtilFixture.h"

#include "util/IniSettings.h"
#include "util/Settings.h"

#include "win/IniFile.h"

#include <climits>
#include <optional>

namespace {

// Checks the plug-in's settings functions at three points: the script text they run, the INI file
// that text leaves behind, and the values the readers return. Each test starts from the fixture's
// empty script record and a host INI file that doesn't exist yet. The helpers go to the file
// directly through IniFile, so a setter and getter sharing the same mistake can't confirm each
// other. Tests that loop over stored texts delete the file on each pass, because a value left by
// the previous row would hide the absent-key case.
class Settings : public UtilFixture {
protected:
  // Adds no entry to the script record, so tests can still count runs exactly after calling it. A
  // failed ASSERT here leaves only this helper; the calling test carries on.
  void HandEdit(const std::wstring& key, const std::wstring& value) {
    ASSERT_TRUE(IniFile::SetValue(iniPath_.wstring(), L"Kelvarons", key, value));
  }
  std::optional<std::wstring> OnDisk(const std::wstring& key) {
    return IniFile::GetValue(iniPath_.wstring(), L"Kelvarons", key);
  }
};

TEST_F(Settings, WritesRunTheExactLinesQuietlyAndLandInTheIniFile) {
  SetIniInt(L"DlgSizeX", 640);
  SetIniString(L"LastFileDir", L"C:\\Projects\\Shots\\");
  // The key stores the opposite of the argument: show FALSE is written as Hide "1".
  SetShowDuplicatedNamesWarning(FALSE);
  // Any non-zero argument is stored as "1", so the 5 never reaches the file.
  WriteMergeForNetworkRender(5);

  // The folder is passed as a verbatim @ string. In a plain string, its trailing backslash would
  // escape the closing quote.
  EXPECT_EQ(ScriptTexts(),
            (std::vector<std::wstring>{
                LR"(SetINISetting (getMAXIniFile()) "Kelvarons" "DlgSizeX" "640";)",
                LR"(SetINISetting (getMAXIniFile()) "Kelvarons" "LastFileDir" @"C:\Projects\Shots\";)",
                LR"(SetINISetting (getMAXIniFile()) "Kelvarons" "HideDuplicatedNamesWarning" "1";)",
                LR"(SetINISetting (getMAXIniFile()) "Kelvarons" "MergeForNetworkRender" "1")",
            }));
  for (const ScriptRun& run : GetScriptRuns()) {
    EXPECT_EQ(run.source, 2) << run.text.ToUTF8();
    EXPECT_TRUE(run.quietErrors);
    EXPECT_TRUE(run.logQuietErrors);
    EXPECT_FALSE(run.wantedResult);
    EXPECT_TRUE(run.succeeded) << run.error.ToUTF8();
  }
  // Keys appear in the order they were first written.
  EXPECT_EQ(IniText(), "[Kelvarons]\n"
                       "DlgSizeX=640\n"
                       "LastFileDir=C:\\Projects\\Shots\\\n"
                       "HideDuplicatedNamesWarning=1\n"
                       "MergeForNetworkRender=1\n");
}

TEST_F(Settings, ReadsRunTheReadLineAndAskForItsValue) {
  HandEdit(L"LastFileDir", L"D:\\refs");
  MSTR folder;
  ASSERT_TRUE(GetIniString(L"LastFileDir", folder));
  EXPECT_EQ(folder, MSTR(L"D:\\refs"));
  ReadMergeForNetworkRender();

  ASSERT_EQ(GetScriptRuns().size(), 2u);
  EXPECT_EQ(GetScriptRuns()[0].text, MSTR(LR"(GetINISetting (getMAXIniFile()) "Kelvarons" "LastFileDir";)"));
  // An absent or empty key makes the script yield -1, which the reader then reports as 0.
  EXPECT_EQ(GetScriptRuns()[1].text,
            MSTR(LR"(KVMFNR=(GetINISetting (getMAXIniFile()) "Kelvarons" "MergeForNetworkRender");)"
                 LR"(if KVMFNR=="" then -1 else KVMFNR as integer)"));
  for (const ScriptRun& run : GetScriptRuns()) {
    EXPECT_EQ(run.source, 2);
    EXPECT_TRUE(run.quietErrors);
    EXPECT_TRUE(run.logQuietErrors);
    EXPECT_TRUE(run.wantedResult);
  }
}

TEST_F(Settings, GetIniIntTakesTheLeadingNumberOfAnyNonEmptyText) {
  struct Case {
    const wchar_t* stored; // null: key absent
    BOOL found;
    int value;
  };
  // Only absent or empty text counts as not found. "abc" is found with value 0, "12abc" stops at
  // 12, and a number too large for int is clamped to INT_MAX.
  const Case cases[] = {
      {nullptr, FALSE, -77}, {L"", FALSE, -77},     {L"12abc", TRUE, 12},
      {L"abc", TRUE, 0},     {L"-3", TRUE, -3},     {L"  42", TRUE, 42},
      {L"0", TRUE, 0},       {L"99999999999", TRUE, INT_MAX},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(iniPath_);
    if (c.stored)
      HandEdit(L"DlgPosX", c.stored);
    int value = -77; // untouched when nothing is found
    EXPECT_EQ(GetIniInt(L"DlgPosX", value), c.found) << (c.stored ? MSTR(c.stored).ToUTF8() : "absent");
    EXPECT_EQ(value, c.value) << (c.stored ? MSTR(c.stored).ToUTF8() : "absent");
  }
  MSTR text(L"kept");
  EXPECT_FALSE(GetIniString(L"DlgPosY", text));
  EXPECT_EQ(text, MSTR(L"kept"));
}

TEST_F(Settings, MergeForNetworkRenderIsOnOnlyForAPositiveNumber) {
  struct Case {
    const wchar_t* stored;
    int answer;
  };
  // A positive number comes back as stored, so 7 stays 7. Negative, non-numeric and missing values
  // all give 0.
  const Case cases[] = {{nullptr, 0}, {L"", 0}, {L"-5", 0}, {L"7", 7}, {L"yes", 0}, {L"1", 1}, {L"0", 0}};
  for (const Case& c : cases) {
    std::filesystem::remove(iniPath_);
    if (c.stored)
      HandEdit(L"MergeForNetworkRender", c.stored);
    EXPECT_EQ(ReadMergeForNetworkRender(), c.answer) << (c.stored ? MSTR(c.stored).ToUTF8() : "absent");
  }
  WriteMergeForNetworkRender(0);
  EXPECT_EQ(OnDisk(L"MergeForNetworkRender"), L"0");
  // Writing differs from reading here: -2 is saved as "1" and so turns the option on, while a
  // hand-edited "-5" reads as off.
  WriteMergeForNetworkRender(-2);
  EXPECT_EQ(OnDisk(L"MergeForNetworkRender"), L"1");
}

TEST_F(Settings, DuplicatedNamesWarningShowsUnlessHiddenByANonZeroNumber) {
  struct Case {
    const wchar_t* stored;
    BOOL shown;
  };
  const Case cases[] = {{nullptr, TRUE}, {L"", TRUE}, {L"0", TRUE}, {L"1", FALSE}, {L"5", FALSE}};
  for (const Case& c : cases) {
    std::filesystem::remove(iniPath_);
    if (c.stored)
      HandEdit(L"HideDuplicatedNamesWarning", c.stored);
    EXPECT_EQ(ShowDuplicatedNamesWarning(), c.shown) << (c.stored ? MSTR(c.stored).ToUTF8() : "absent");
  }
  SetShowDuplicatedNamesWarning(TRUE);
  EXPECT_EQ(OnDisk(L"HideDuplicatedNamesWarning"), L"0");
  EXPECT_TRUE(ShowDuplicatedNamesWarning());
}

// A folder name may hold a double quote. It must come back unchanged and must
// never end the string early and run the rest of the value as script.
TEST_F(Settings, AValueWithADoubleQuoteReadsBackUnchangedAndRunsNothingElse) {
  // Pasted unescaped, the second value would close its string after x and run a second
  // SetINISetting that creates the key "chango".
  const wchar_t* values[] = {
      LR"(C:\Shots\"Final"\)",
      LR"(x";SetINISetting (getMAXIniFile()) "Kelvarons" "chango" "1";")",
      LR"(a"b\"c\\)",
  };
  for (const wchar_t* value : values) {
    // Makes the count below cover this one write, without the previous pass's write and read.
    ClearScriptRuns();
    SetIniString(L"LastFileDir", value);
    ASSERT_EQ(GetScriptRuns().size(), 1u);
    EXPECT_TRUE(GetScriptRuns()[0].succeeded) << GetScriptRuns()[0].error.ToUTF8();

    EXPECT_EQ(OnDisk(L"LastFileDir"), std::wstring(value));
    MSTR back;
    ASSERT_TRUE(GetIniString(L"LastFileDir", back));
    EXPECT_EQ(back, MSTR(value));
    EXPECT_FALSE(OnDisk(L"chango").has_value());
  }
  // The file is kept between passes, so a stray key from any of the three values would show up
  // here.
  EXPECT_EQ(IniFile::GetKeys(iniPath_.wstring(), L"Kelvarons"), std::vector<std::wstring>{L"LastFileDir"});
}

// A key that is unknown, contains a quote or is null is turned away before any script text runs,
// so not even the INI file gets created.
TEST_F(Settings, UnknownKeysRunNothing) {
  int value = 3;
  MSTR text;
  EXPECT_FALSE(GetIniInt(L"Unknown", value));
  EXPECT_FALSE(GetIniString(LR"(LastFileDir" "x)", text));
  SetIniInt(L"printtimes", 1);
  SetIniString(nullptr, L"x");
  EXPECT_TRUE(GetScriptRuns().empty());
  EXPECT_FALSE(std::filesystem::exists(iniPath_));
}

} // namespace
