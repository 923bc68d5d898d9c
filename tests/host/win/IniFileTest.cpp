// INI files on disk: edits keep the rest of the file, names ignore case,
// UTF-16 files are read, and a failed or unsafe write changes nothing.
#include "host/support/TestFolder.h"
#include "win/HostPaths.h"
#include "win/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Writes exact bytes to host.ini in a folder made for the running test, edits it through IniFile
// by its wide path, and compares the bytes or values read back. SetUp removes what an earlier run
// may have left before it makes the folder, and TearDown removes it again. WriteBytes and
// ReadBytes open the file in binary, so line ends and encoding are compared as they are on disk.
// One last test, outside the fixture, checks the INI path and temp folder functions.
class IniFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = TestFolder() /
           ("kv_ini_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = FromNativePath(dir_ / "host.ini");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void WriteBytes(const std::string& bytes) { std::ofstream(dir_ / "host.ini", std::ios::binary) << bytes; }
  std::string ReadBytes() {
    std::ifstream in(dir_ / "host.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  std::wstring path_;
};

TEST_F(IniFiles, EditsKeepCommentsAndOtherSections) {
  // The input has CRLF line ends and the expected output plain LF: an edit rewrites the line ends
  // but leaves comments, blank lines and the spaces in "Width = 800" alone.
  WriteBytes("; host settings\r\n[Display]\r\nWidth = 800\r\n\r\n[Kelvarons]\r\n; keep me\r\nPrintTimes=0\r\n");
  EXPECT_EQ(IniFile::GetValue(path_, L"display", L"WIDTH"), L"800");
  // Only the value is replaced. The file keeps its own spelling, PrintTimes, whatever case the
  // caller used.
  ASSERT_TRUE(IniFile::SetValue(path_, L"KELVARONS", L"printtimes", L"1"));
  // A new key goes after the section's last entry and before the blank line, so it stays next to
  // Width.
  ASSERT_TRUE(IniFile::SetValue(path_, L"Display", L"Height", L"600"));
  ASSERT_TRUE(IniFile::SetValue(path_, L"New", L"Key", L"a=b"));
  EXPECT_EQ(ReadBytes(),
            "; host settings\n[Display]\nWidth = 800\nHeight=600\n\n[Kelvarons]\n; keep me\nPrintTimes=1\n\n[New]\nKey=a=b\n");
  // Only the first equals sign splits a line, so the value may hold more of them.
  EXPECT_EQ(IniFile::GetValue(path_, L"New", L"Key"), L"a=b");
  EXPECT_EQ(IniFile::GetValue(path_, L"New", L"Missing"), std::nullopt);
  EXPECT_EQ(IniFile::GetValue(path_, L"Absent", L"Key"), std::nullopt);
  EXPECT_EQ(IniFile::GetSections(path_), (std::vector<std::wstring>{L"Display", L"Kelvarons", L"New"}));
  EXPECT_EQ(IniFile::GetKeys(path_, L"kelvarons"), (std::vector<std::wstring>{L"PrintTimes"}));
}

TEST_F(IniFiles, ReadsUtf16WithByteOrderMarkAndWritesUtf8) {
  std::string bytes = "\xFF\xFE";
  // FF FE marks little-endian UTF-16, so each character is its byte followed by a zero. E9 thus
  // reads as U+00E9, and the later write turns it into the UTF-8 bytes C3 A9 with no mark at the
  // start.
  for (char c : std::string("[Kelvarons]\r\nLastFileDir=C:\\r\xE9\r\n")) {
    bytes += c;
    bytes += '\0';
  }
  WriteBytes(bytes);
  EXPECT_EQ(IniFile::GetValue(path_, L"Kelvarons", L"LastFileDir"), L"C:\\r\u00E9");
  ASSERT_TRUE(IniFile::SetValue(path_, L"Kelvarons", L"PrintTimes", L"1"));
  EXPECT_EQ(ReadBytes(), "[Kelvarons]\nLastFileDir=C:\\r\xC3\xA9\nPrintTimes=1\n");
}

TEST_F(IniFiles, MissingFolderIsCreatedAndUnsafeWritesAreRefused) {
  const std::wstring nested = FromNativePath(dir_ / "a" / "b" / "host.ini");
  ASSERT_TRUE(IniFile::SetValue(nested, L"Kelvarons", L"PrintTimes", L"0"));
  EXPECT_EQ(IniFile::GetValue(nested, L"Kelvarons", L"PrintTimes"), L"0");
  // Each refused text would read back as something else: the line break would start a section
  // Other, the bracket would end the section's name early, and the equals sign would end the
  // key's.
  EXPECT_FALSE(IniFile::SetValue(nested, L"Kelvarons", L"PrintTimes", L"1\n[Other]"));
  EXPECT_FALSE(IniFile::SetValue(nested, L"Kel]varons", L"Key", L"1"));
  EXPECT_FALSE(IniFile::SetValue(nested, L"Kelvarons", L"Key=", L"1"));
  EXPECT_EQ(IniFile::GetSections(nested), (std::vector<std::wstring>{L"Kelvarons"}));
  EXPECT_EQ(IniFile::GetValue(nested, L"Kelvarons", L"PrintTimes"), L"0");
}

TEST_F(IniFiles, AWriteIntoAnUnwritableFolderFailsWithoutTouchingTheFile) {
  // A folder where the file should be: the rename cannot replace it.
  fs::create_directories(dir_ / "host.ini");
  EXPECT_FALSE(IniFile::SetValue(path_, L"Kelvarons", L"PrintTimes", L"1"));
  EXPECT_TRUE(fs::is_directory(dir_ / "host.ini"));
  // The folder may hold nothing but host.ini, so a failed write must also leave no temporary file
  // behind.
  for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_EQ(entry.path().filename(), "host.ini");
}

TEST(HostPaths, IniPathCanBeSetAndTempPathFollowsTheWin32Contract) {
  SetMaxIniFilePath(L"/x/y.ini");
  EXPECT_EQ(GetMaxIniFilePath(), L"/x/y.ini");
  // An empty path brings the default back.
  SetMaxIniFilePath(L"");
  EXPECT_NE(GetMaxIniFilePath().find(L"kvhost/kvhost.ini"), std::wstring::npos);
  const std::wstring temp = GetTempFolder();
  wchar_t small[2];
  // A buffer that is too small gets the size needed with the closing zero, one that fits gets the
  // length without it: for a folder of 5 characters, 6 and then 5. The temp folder's text must
  // have at least two characters for the small buffer to fall short.
  EXPECT_EQ(GetTempPathW(2, small), temp.size() + 1);
  wchar_t big[1024];
  EXPECT_EQ(GetTempPathW(1024, big), temp.size());
  EXPECT_EQ(std::wstring(big), temp);
}

} // namespace
