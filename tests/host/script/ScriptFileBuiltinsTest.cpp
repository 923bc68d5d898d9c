// The file, folder and INI built-ins against a real temporary folder.
#include "host/support/TestFolder.h"
#include "script/ScriptEngine.h"
#include "script/ScriptGlobals.h"
#include "win/HostDirectories.h"
#include "win/HostPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class ScriptFiles : public ::testing::Test {
protected:
  // kvDir ends in a slash, so scripts build a path by plain joining: kvDir + "a.max".
  void SetUp() override {
    dir_ = TestCaseFolder("kv_script_files_");
    SetScriptGlobal(L"kvDir", ScriptValue(FromNativePath(dir_) + L"/"));
  }
  void TearDown() override {
    // The INI path set by a test is not tied to the fixture, so it is reset here; otherwise it
    // would still point into the folder removed on the next line.
    SetMaxIniFilePath(L"");
    fs::remove_all(dir_);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a script looks at the file.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Repr gives the value in script notation, so expected strings carry their quotes and doubled
  // backslashes.
  static std::wstring Printed(const wchar_t* script) { return ScriptEngine::Run(script).Repr(); }

  fs::path dir_;
};

TEST_F(ScriptFiles, ExistCopyRenameDeleteNeverOverwrite) {
  Write("a.max", "A");
  Write("b.max", "B");
  EXPECT_EQ(Printed(L"#(doesFileExist (kvDir + \"a.max\"), doesFileExist (kvDir + \"none.max\"), doesFileExist kvDir)"),
            L"#(true, false, true)");
  EXPECT_EQ(Printed(L"copyFile (kvDir + \"a.max\") (kvDir + \"b.max\")"), L"false");
  EXPECT_EQ(Read("b.max"), "B");
  EXPECT_EQ(Printed(L"copyFile (kvDir + \"a.max\") (kvDir + \"c.max\")"), L"true");
  EXPECT_EQ(Read("c.max"), "A");
  // The refused rename must leave c.max in place, because the next line renames that same file.
  EXPECT_EQ(Printed(L"renameFile (kvDir + \"c.max\") (kvDir + \"b.max\")"), L"false");
  EXPECT_EQ(Printed(L"renameFile (kvDir + \"c.max\") (kvDir + \"d.max\")"), L"true");
  EXPECT_FALSE(fs::exists(dir_ / "c.max"));
  EXPECT_EQ(Read("d.max"), "A");
  // The elements run from left to right: the first delete removes d.max, the second finds no file
  // and answers false. The folder itself is refused, which the check below confirms on disk.
  EXPECT_EQ(Printed(L"#(deleteFile (kvDir + \"d.max\"), deleteFile (kvDir + \"d.max\"), deleteFile kvDir)"),
            L"#(true, false, false)");
  EXPECT_TRUE(fs::exists(dir_));
}

TEST_F(ScriptFiles, GetFilesMatchesNamesSortedWithTheFolderInFront) {
  Write("b.max", "");
  Write("A.MAX", "");
  Write("notes.txt", "");
  // A folder whose name fits the pattern, to show that getFiles lists files alone. A.MAX fits
  // *.max too, so matching ignores case.
  fs::create_directories(dir_ / "sub.max");
  const std::wstring folder = FromNativePath(dir_) + L"/";
  EXPECT_EQ(Printed(L"getFiles (kvDir + \"*.max\")"), L"#(\"" + folder + L"A.MAX\", \"" + folder + L"b.max\")");
  EXPECT_EQ(Printed(L"getFiles (kvDir + \"*.none\")"), L"#()");
}

// sysInfo.tempdir is the system's temporary folder; getDir #temp the host's
// own, the process's work folder inside it.
TEST_F(ScriptFiles, TempFolderFromSysInfoAndGetDir) {
  const std::wstring temp = GetTempFolder();
  ASSERT_EQ(temp.back(), L'/');
  EXPECT_EQ(ScriptEngine::Run(L"sysInfo.tempdir").AsString(), temp);
  const std::wstring work = ScriptEngine::Run(L"getDir #temp").AsString();
  EXPECT_EQ(work, GetHostDirectory(APP_TEMP_DIR));
  // rfind with start 0 can match at the beginning only, which makes this a prefix test.
  EXPECT_EQ(work.rfind(temp, 0), 0u) << "under the system's temporary folder";
  EXPECT_NE(work.back(), L'/');
  EXPECT_TRUE(fs::is_directory(ToNativePath(work)));
}

TEST_F(ScriptFiles, IniSettingsRoundTripOnDisk) {
  // The folder cfg does not exist yet. Reading a setting then gives an empty string, and the first
  // SetINISetting has to create both folder and file.
  const fs::path ini = dir_ / "cfg" / "host.ini";
  SetMaxIniFilePath(FromNativePath(ini));
  Write("unused", "");
  EXPECT_EQ(Printed(L"getMAXIniFile()"), L"\"" + FromNativePath(ini) + L"\"");
  EXPECT_EQ(Printed(L"GetINISetting (getMAXIniFile()) \"Kelvarons\" \"PrintTimes\""), L"\"\"");
  EXPECT_EQ(Printed(L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"PrintTimes\" \"1\""), L"true");
  EXPECT_EQ(Printed(L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"LastFileDir\" @\"C:\\refs\\\""), L"true");
  EXPECT_EQ(Printed(L"SetINISetting (getMAXIniFile()) \"Other\" \"k\" \"v\""), L"true");
  // Section and key are found whatever their case, and the value is replaced in place: the file
  // keeps the spelling PrintTimes and its position, now with 0.
  EXPECT_EQ(Printed(L"SetINISetting (getMAXIniFile()) \"kelvarons\" \"printtimes\" \"0\""), L"true");
  EXPECT_EQ(Read("cfg/host.ini"), "[Kelvarons]\nPrintTimes=0\nLastFileDir=C:\\refs\\\n\n[Other]\nk=v\n");
  EXPECT_EQ(Printed(L"GetINISetting (getMAXIniFile()) \"KELVARONS\" \"LastFileDir\""), L"\"C:\\\\refs\\\\\"");
  // Leaving out the key lists the keys of a section; leaving out the section as well lists the
  // sections, both in file order.
  EXPECT_EQ(Printed(L"GetINISetting (getMAXIniFile()) \"Kelvarons\""), L"#(\"PrintTimes\", \"LastFileDir\")");
  EXPECT_EQ(Printed(L"GetINISetting (getMAXIniFile())"), L"#(\"Kelvarons\", \"Other\")");
  // A value that would start a new line is refused and changes nothing.
  EXPECT_EQ(Printed(L"SetINISetting (getMAXIniFile()) \"Other\" \"k\" \"x\\n[Evil]\\nk=1\""), L"false");
  EXPECT_EQ(Printed(L"GetINISetting (getMAXIniFile()) \"Other\" \"k\""), L"\"v\"");
}

} // namespace
