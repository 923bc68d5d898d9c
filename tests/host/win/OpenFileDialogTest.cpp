// The headless open-file dialog as a hook procedure sees it: the messages it
// gets, the CDM_ answers, folders typed into the name field, a refused file,
// and the folder history kept in a file.
#include "win/BmmHistoryList.h"
#include "win/OpenFileDialog.h"

#include "host/support/TestFolder.h"
#include "win/HostPaths.h"
#include "win/UIService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Runs GetOpenFileNameW with a list of scripted steps and records what the hook hears, with the
// folder the dialog reports at each notification. SetUp builds a folder holding sub/a.max, points
// the OPENFILENAMEW at the fixture's own buffer and strings, and installs RecordingHook. Do sets
// the steps; when they run out without an accepted file, the dialog is cancelled. The hook is a
// plain function, so it shares gHeard and gRefuseFileOk with the tests, and SetUp resets both. The
// last test covers the folder history alone.
struct Heard {
  UINT message;
  UINT code; // WM_NOTIFY: the notification
  std::wstring folder;
};

std::vector<Heard> gHeard;
bool gRefuseFileOk = false;

// A hook without a template: it records what it hears and asks the dialog
// what a real hook asks.
UINT_PTR RecordingHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  Heard h{message, 0, {}};
  if (message == WM_NOTIFY) {
    // Only WM_NOTIFY carries an OFNOTIFYW in lParam; for other messages the code stays 0.
    h.code = reinterpret_cast<const OFNOTIFYW*>(lParam)->hdr.code;
    wchar_t folder[260] = {};
    // The hook gets a child window of the dialog, so the CDM_ question goes to its parent. An
    // answer of zero or less leaves the folder empty.
    if (SendMessageW(GetParent(child), CDM_GETFOLDERPATH, 260, reinterpret_cast<LPARAM>(folder)) > 0)
      h.folder = folder;
  }
  gHeard.push_back(h);
  // A nonzero answer to CDN_FILEOK refuses the file and keeps the dialog open.
  return message == WM_NOTIFY && h.code == CDN_FILEOK && gRefuseFileOk ? 1 : 0;
}

class OpenFileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "a.max") << "a";
    // The history folder is made beside the INI file, so this keeps the saved lists inside the
    // test's folder.
    SetMaxIniFilePath(FromNativePath(dir_ / "host.ini"));
    gHeard.clear();
    gRefuseFileOk = false;
    ClearOpenFileDialogRecords();
    ofn_.lpstrFile = buffer_;
    ofn_.nMaxFile = 260;
    ofn_.lpstrInitialDir = initial_.c_str();
    ofn_.lpfnHook = RecordingHook;
    ofn_.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST;
  }
  void TearDown() override {
    SetOpenFileDialogPolicy(nullptr);
    UIService::Get().ClearRecords();
    std::filesystem::remove_all(dir_);
  }
  void Do(std::vector<OpenFileStep> steps) {
    // The steps are copied into the policy because it runs later, inside GetOpenFileNameW, when Do
    // has returned.
    SetOpenFileDialogPolicy([steps](const OpenFileDialogView&) { return steps; });
  }

  // Each test process its own folder: tests run side by side, and one's
  // clean-up must not take another's files away.
  std::filesystem::path dir_ =
      TestFolder() /
      ("kv_host_open_file_dialog_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
       "_" + std::to_string(getpid()));
  // Built from dir_, so it has to be declared after it: members are initialised in order of
  // declaration.
  std::wstring initial_ = FromNativePath(dir_);
  wchar_t buffer_[260] = {};
  OPENFILENAMEW ofn_;
};

TEST_F(OpenFileDialogTest, WithoutAPolicyTheDialogIsCancelled) {
  SetOpenFileDialogPolicy(nullptr);
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  // Cancelling and failing both return FALSE; an extended error of 0 tells that this was a cancel.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(buffer_[0], L'\0');
  ASSERT_EQ(GetOpenFileDialogRecords().size(), 1u);
  EXPECT_EQ(GetOpenFileDialogRecords()[0].result, FALSE);
  ASSERT_GE(gHeard.size(), 3u);
  // The hook hears the whole life of a cancelled dialog: its start, the first folder, and its end.
  EXPECT_EQ(gHeard.front().message, WM_INITDIALOG);
  EXPECT_EQ(gHeard[1].code, CDN_FOLDERCHANGE);
  EXPECT_EQ(gHeard.back().message, WM_DESTROY);
}

TEST_F(OpenFileDialogTest, ATypedFolderIsOpenedAndTheHookMayRefuseAFile) {
  gRefuseFileOk = true;
  std::wstring typedName;
  LRESULT needed = 0;
  // OK on the name of a folder opens it and leaves the dialog up, so a.max is then looked for in
  // sub. OK on the file asks the hook, which refuses.
  Do({OpenFileStep::TypeFileName(L"sub"), OpenFileStep::Press(IDOK), OpenFileStep::TypeFileName(L"a.max"),
      OpenFileStep::Inspect([&](HWND dialog, HWND) {
        wchar_t small[3] = {L'x', 0, 0};
        needed = SendMessageW(dialog, CDM_GETSPEC, 3, reinterpret_cast<LPARAM>(small));
        EXPECT_EQ(small[0], L'x') << "nothing is copied into a buffer that is too small";
        wchar_t text[64] = {};
        SendMessageW(dialog, CDM_GETSPEC, 64, reinterpret_cast<LPARAM>(text));
        typedName = text;
      }),
      OpenFileStep::Press(IDOK)});
  EXPECT_FALSE(GetOpenFileNameW(&ofn_)) << "the hook refused the file, then the dialog was cancelled";
  EXPECT_EQ(typedName, L"a.max");
  // Five characters of a.max and the closing zero: the answer is the size needed, even though the
  // buffer had room for 3.
  EXPECT_EQ(needed, 6);
  std::vector<std::wstring> folders;
  for (const Heard& h : gHeard)
    if (h.code == CDN_FOLDERCHANGE) folders.push_back(h.folder);
  // One change for the folder the dialog starts in and one for the typed sub; the refused file
  // adds none.
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], initial_);
  EXPECT_EQ(folders[1], initial_ + L"/sub");

  // Runs the same request again with the hook agreeing and the folder changed by a step instead of
  // by name.
  gRefuseFileOk = false;
  gHeard.clear();
  Do({OpenFileStep::ChangeFolder(initial_ + L"/sub"), OpenFileStep::TypeFileName(L"a.max"),
      OpenFileStep::Press(IDOK)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(std::wstring(buffer_), initial_ + L"/sub/a.max");
  EXPECT_EQ(buffer_[std::wcslen(buffer_) + 1], L'\0') << "the text ends with a second zero";
}

TEST_F(OpenFileDialogTest, AMissingTemplateFailsTheDialog) {
  ofn_.Flags |= OFN_ENABLETEMPLATE;
  // Any address will do as a module here, since no template is registered under it.
  ofn_.hInstance = reinterpret_cast<HINSTANCE>(&ofn_);
  ofn_.lpTemplateName = MAKEINTRESOURCEW(999);
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

TEST_F(OpenFileDialogTest, HistoryKeepsTwentyFoldersMostRecentFirstInAFile) {
  bmmHistoryList history(L"Test History", L"");
  history.LoadDefaults();
  EXPECT_TRUE(history.Folders().empty());
  // Adds /f0 to /f24, each new one at the front. With a limit of 20, /f5 to /f24 remain, so /f10
  // is still in the list and moves to the front, ahead of /f24. The empty path is ignored, or it
  // would be first.
  for (int i = 0; i < 25; ++i) history.NewPath((L"/f" + std::to_wstring(i)).c_str());
  history.NewPath(L"/f10");
  history.NewPath(L"");
  ASSERT_EQ(history.Folders().size(), bmmHistoryList::kMaxEntries);
  EXPECT_EQ(history.Folders()[0], L"/f10");
  EXPECT_EQ(history.Folders()[1], L"/f24");
  ASSERT_TRUE(history.SaveList());
  EXPECT_EQ(ToNativePath(history.FilePath()), dir_ / "history" / "Test History.txt");

  // A second list with the same title has only the file to read from, so equal folders show that
  // both content and order were saved.
  bmmHistoryList again(L"Test History", L"");
  again.LoadDefaults();
  EXPECT_EQ(again.Folders(), history.Folders());
  bmmHistoryList other(L"Other", L"");
  other.LoadDefaults();
  EXPECT_TRUE(other.Folders().empty()) << "each title keeps its own list";
}

} // namespace
