// Choosing scene files in the open-file dialog, driven as a user would through
// the host's headless dialog: the "+" button's numbering through the real
// hook, the folder history kept between dialogs, several files into a list,
// the layout of "+" beside OK, and the ways the dialog ends without a file.
#include "util/OpenMaxFileDialog.h"

#include "UtilFixture.h"

#include "util/StringTabUtils.h"
#include "win/BmmHistoryList.h"
#include "win/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Gives each test a "refs" folder on disk and scripts the user's side of the dialog. A test sets
// its steps with Do, calls GetOpenMaxFileNames, which plays them, and then reads the result and
// the dialog records.
class OpenMaxFileDialog : public UtilFixture {
protected:
  void SetUp() override {
    UtilFixture::SetUp();
    // dir_ belongs to the base fixture, so its SetUp has to run first.
    folder_ = dir_ / "refs";
    std::filesystem::create_directories(folder_);
    ClearOpenFileDialogRecords();
  }
  void TearDown() override {
    // A policy may hold lambdas that refer to a finished test's locals, so it must not stay set
    // for a later dialog.
    SetOpenFileDialogPolicy(nullptr);
    UtilFixture::TearDown();
  }
  std::wstring Folder() const { return FromNativePath(folder_); }
  // Creates the file as well as naming it, because the dialog refuses names that don't exist on
  // disk.
  std::wstring File(const std::string& name) const {
    std::ofstream(folder_ / name) << "scene";
    return Folder() + L"/" + WStr::FromUTF8(name).str();
  }
  void Do(std::vector<OpenFileStep> steps) {
    // The steps are captured by value: the policy runs when the dialog opens, after Do has
    // returned and its parameter is gone.
    SetOpenFileDialogPolicy([steps](const OpenFileDialogView&) { return steps; });
  }

  std::filesystem::path folder_;
};

TEST_F(OpenMaxFileDialog, PlusNumbersTheTypedNameAndConfirms) {
  struct Row {
    const char* typed;
    const char* chosen;
  };
  // The number goes before the extension and has at least two digits: "scene07.max" gives 08,
  // "scene99.max" gives 100. A name of digits alone is not counted up but gets a number added, so
  // "07.max" becomes "0701.max".
  const Row rows[] = {
      {"scene.max", "scene01.max"}, {"scene07.max", "scene08.max"}, {"scene99.max", "scene100.max"},
      {"shot", "shot01"},           {"07.max", "0701.max"},         {"take.v2", "take01.v2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Creates the numbered file, not the typed one, so accepting the dialog depends on the
    // numbering.
    const std::wstring expected = File(r.chosen);
    Do({OpenFileStep::TypeFileName(WStr::FromUTF8(r.typed).str()), OpenFileStep::Press(IDC_FILE_DIALOG_PLUS)});
    // Goes in as the folder to open in and comes out as the full path of the chosen file.
    WStr fileName(Folder());
    ASSERT_TRUE(GetOpenMaxFileNames(fileName, L"Add Reference", nullptr));
    EXPECT_EQ(fileName.str(), expected);
  }
}

TEST_F(OpenMaxFileDialog, PlusOnAnEmptyFieldOnlyConfirms) {
  File("scene.max");
  // No name is typed first, so there is nothing to number, and the scene file in the folder must
  // not be picked instead.
  Do({OpenFileStep::Press(IDC_FILE_DIALOG_PLUS)});
  WStr fileName(Folder());
  EXPECT_FALSE(GetOpenMaxFileNames(fileName, L"Add Reference", nullptr));
  EXPECT_EQ(fileName.str(), Folder()) << "untouched";
  ASSERT_EQ(GetOpenFileDialogRecords().size(), 1u);
  EXPECT_EQ(GetOpenFileDialogRecords()[0].fileName, L"") << "the field was not filled in";
}

TEST_F(OpenMaxFileDialog, AFileThatDoesNotExistIsNotAccepted) {
  // No file is created here. The message checked below names "scene01.max", which shows that
  // numbering comes before the check for existence.
  Do({OpenFileStep::TypeFileName(L"scene.max"), OpenFileStep::Press(IDC_FILE_DIALOG_PLUS)});
  WStr fileName(Folder());
  EXPECT_FALSE(GetOpenMaxFileNames(fileName, L"Add Reference", nullptr));
  ASSERT_FALSE(UIService::Get().Records().empty());
  EXPECT_NE(UIService::Get().Records().back().text.find(L"scene01.max\nFile not found."), std::wstring::npos);
}

TEST_F(OpenMaxFileDialog, AcceptedFoldersAreRememberedAndOfferedNextTime) {
  const std::filesystem::path other = dir_ / "other";
  std::filesystem::create_directories(other);
  std::ofstream(other / "b.max") << "scene";

  // First dialog: opens in refs, the user goes to other and takes b.max.
  Do({OpenFileStep::ChangeFolder(FromNativePath(other)), OpenFileStep::TypeFileName(L"b.max"),
      OpenFileStep::Press(IDOK)});
  WStr fileName(Folder());
  ASSERT_TRUE(GetOpenMaxFileNames(fileName, L"Add Reference", nullptr));
  EXPECT_EQ(fileName.str(), FromNativePath(other / "b.max"));

  // A separate list loads the history from where the dialog saved it, so this checks what was
  // stored and not what the dialog held in memory.
  bmmHistoryList saved(L"Kelvarons", L"");
  saved.LoadDefaults();
  ASSERT_GE(saved.Folders().size(), 2u);
  EXPECT_EQ(saved.Folders()[0], FromNativePath(other)) << "the folder the file was taken from comes first";
  EXPECT_EQ(saved.Folders()[1], Folder()) << "then the folder the dialog opened in";

  // Second dialog, opened elsewhere: the history takes the user to other.
  std::vector<std::wstring> offered;
  // The lambda runs inside the GetOpenMaxFileNames call below and fills offered through a
  // reference, so the vector has to be declared outside the steps.
  Do({OpenFileStep::Inspect([&](HWND, HWND child) {
        const HWND combo = GetDlgItem(child, IDC_FILE_DIALOG_HISTORY);
        for (int i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
          wchar_t text[512] = {};
          SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          offered.emplace_back(text);
        }
      }),
      OpenFileStep::SelectComboItem(IDC_FILE_DIALOG_HISTORY, 1), OpenFileStep::TypeFileName(L"b.max"),
      OpenFileStep::Press(IDOK)});
  // Opens in a third folder that has no "b.max". The choice can succeed only if picking entry 1 of
  // the history really moved the dialog to the other folder.
  WStr again(FromNativePath(dir_));
  ASSERT_TRUE(GetOpenMaxFileNames(again, L"Add Reference", nullptr));
  ASSERT_GE(offered.size(), 2u);
  EXPECT_EQ(offered[0], FromNativePath(dir_)) << "the folder this dialog opened in, put first when it showed";
  EXPECT_EQ(offered[1], FromNativePath(other));
  EXPECT_EQ(again.str(), FromNativePath(other / "b.max"));
}

TEST_F(OpenMaxFileDialog, SeveralFilesGoIntoTheListFolderFirst) {
  File("a.max");
  File("b.max");
  Do({OpenFileStep::SelectFiles({L"a.max", L"b.max"}), OpenFileStep::Press(IDOK)});
  WStr fileName(Folder());
  StringTab list;
  ASSERT_TRUE(GetOpenMaxFileNames(fileName, L"Add References", &list));
  // Two files give three entries: the folder, then the bare names. A single file, as in the second
  // half, gives one entry with the full path, so a reader of the list must tell the two forms
  // apart by its count.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0]->str(), Folder());
  EXPECT_EQ(*list[1], WStr(L"a.max"));
  EXPECT_EQ(*list[2], WStr(L"b.max"));
  EXPECT_EQ(fileName.str(), Folder()) << "with a list the name is left alone";
  EXPECT_NE(GetOpenFileDialogRecords().back().flags & OFN_ALLOWMULTISELECT, 0u);
  // Frees the strings and empties the list, so the count of 1 below comes from the second dialog
  // alone.
  ClearStringTab(list);

  Do({OpenFileStep::SelectFiles({L"a.max"}), OpenFileStep::Press(IDOK)});
  ASSERT_TRUE(GetOpenMaxFileNames(fileName, L"Add References", &list));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->str(), Folder() + L"/a.max");
  ClearStringTab(list);
}

TEST_F(OpenMaxFileDialog, ASelectionLongerThanTheBufferIsNoChoice) {
  std::vector<std::wstring> names;
  // Thirty names of 95 or 96 characters come to 2870 characters before folder and separators. The
  // files exist, so the length is the one reason to refuse them.
  for (int i = 0; i < 30; ++i) {
    const std::string name = std::string(90, 'n') + std::to_string(i) + ".max";
    File(name);
    names.push_back(WStr::FromUTF8(name).str());
  }
  Do({OpenFileStep::SelectFiles(names), OpenFileStep::Press(IDOK)});
  WStr fileName(Folder());
  StringTab list;
  EXPECT_FALSE(GetOpenMaxFileNames(fileName, L"Add References", &list));
  EXPECT_EQ(list.Count(), 0);
  // The result is false for a cancel too; this code tells the overflow apart from it.
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(OpenMaxFileDialog, CancelLeavesTheNameAndTheTemplateFramesTheDialog) {
  RECT ok{}, plus{}, cancel{}, combo{};
  bool plusShown = false;
  // Takes the rectangles while the dialog is open, since the windows can't be measured after the
  // call returns. OK and Cancel belong to the dialog itself, "+" and the history list to the child
  // window.
  auto look = [&](HWND dialog, HWND child) {
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
    GetWindowRect(GetDlgItem(child, IDC_FILE_DIALOG_PLUS), &plus);
    GetWindowRect(GetDlgItem(child, IDC_FILE_DIALOG_HISTORY), &combo);
    plusShown = IsWindowVisible(GetDlgItem(child, IDC_FILE_DIALOG_PLUS));
  };
  RECT okAfter{}, plusAfter{}, cancelAfter{}, comboAfter{};
  auto lookAfter = [&](HWND dialog, HWND child) {
    GetWindowRect(GetDlgItem(dialog, IDOK), &okAfter);
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancelAfter);
    GetWindowRect(GetDlgItem(child, IDC_FILE_DIALOG_PLUS), &plusAfter);
    GetWindowRect(GetDlgItem(child, IDC_FILE_DIALOG_HISTORY), &comboAfter);
  };
  // Measures, resizes and measures again within one dialog, so both sets of rectangles describe
  // the same windows.
  Do({OpenFileStep::Inspect(look), OpenFileStep::Resize(700, 500), OpenFileStep::Inspect(lookAfter),
      OpenFileStep::Press(IDCANCEL)});
  WStr fileName(Folder());
  EXPECT_FALSE(GetOpenMaxFileNames(fileName, L"Add Reference", nullptr));
  EXPECT_EQ(fileName.str(), Folder());
  // Zero means that the user closed the dialog and no error ended it.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  ASSERT_EQ(GetOpenFileDialogRecords().size(), 1u);
  EXPECT_EQ(GetOpenFileDialogRecords()[0].title, L"Add Reference");
  EXPECT_EQ(GetOpenFileDialogRecords()[0].initialFolder, Folder());

  // "+" sits 28 pixels left of OK, 24 wide, as tall as OK, and shows with the
  // history list; it follows OK when the dialog is resized, and the history
  // combo then ends where Cancel ends.
  EXPECT_TRUE(plusShown);
  EXPECT_EQ(plus.left, ok.left - 28);
  EXPECT_EQ(plus.right - plus.left, 24);
  EXPECT_EQ(plus.top, ok.top);
  EXPECT_EQ(plus.bottom, ok.bottom);
  EXPECT_EQ(plusAfter.left, okAfter.left - 28);
  EXPECT_EQ(plusAfter.top, okAfter.top);
  EXPECT_EQ(comboAfter.right, cancelAfter.right);
  // Shows that the resize really moved OK; otherwise the checks after it would merely repeat the
  // ones before.
  EXPECT_GT(okAfter.left, ok.left);
}

} // namespace
