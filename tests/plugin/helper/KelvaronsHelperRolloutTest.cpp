// The helper's rollout: opened on a loaded reference it shows the parameter
// block, its check boxes and radio buttons set the parameters, browsing
// picks a new main or proxy file through the open-file dialog (a cancel
// changes nothing), and Reload reads the changed file again.
#include "CoreInterfaceFixture.h"

#include "helper/KelvaronsHelperRollout.h"
#include "params/IParamBlock2.h"
#include "params/ParamBlockDesc2.h"

#include <string>
#include <vector>

namespace {

class KelvaronsHelperRolloutTest : public CoreInterfaceFixture {
protected:
  void TearDown() override {
    // The helper may be gone (merged for good): close through its class.
    GetKelvaronsHelperDesc()->EndEditParams(GetCOREInterface(), nullptr, 0, nullptr);
    CoreInterfaceFixture::TearDown();
  }

  // Saves a scene of one box named boxName to file of the test folder.
  std::wstring SaveBoxScene(const wchar_t* file, const wchar_t* boxName) {
    const std::wstring path = FromNativePath(dir_ / file);
    Run(L"resetMaxFile #noPrompt\nbox name:\"" + std::wstring(boxName) + L"\"\nsaveMaxFile \"" + path +
        L"\" quiet:true\nresetMaxFile #noPrompt");
    return path;
  }

  // Adds a loaded reference r to a file holding the box Roof and opens its
  // rollout.
  void OpenRolloutOfReference() {
    mainFile_ = SaveBoxScene(L"house.max", L"Roof");
    Run(L"r = Kelvarons.AddKelvaron \"" + mainFile_ + L"\"");
    helper_ = HelperOf(Node(L"house"));
    ASSERT_NE(helper_, nullptr);
    ASSERT_NE(Node(L"Roof"), nullptr);
    helper_->BeginEditParams(GetCOREInterface(), 0, nullptr);
    ASSERT_NE(Map(), nullptr);
  }

  static IParamMap2* Map() { return GetKelvaronsHelperParamDesc()->GetMap(); }
  static HWND Rollout() { return Map() ? Map()->GetHWnd() : nullptr; }
  static std::wstring ControlText(int id) {
    wchar_t buffer[1024] = {};
    GetDlgItemTextW(Rollout(), id, buffer, 1024);
    return buffer;
  }
  static bool Checked(int id) { return IsDlgButtonChecked(Rollout(), id) == BST_CHECKED; }

  // The open-file dialog's user picks file of the test folder, or cancels
  // when file is null.
  void AnswerBrowse(const wchar_t* file) {
    ClearOpenFileDialogRecords();
    if (!file) {
      SetOpenFileDialogPolicy(nullptr);
      return;
    }
    const std::wstring folder = FromNativePath(dir_);
    const std::wstring name = file;
    SetOpenFileDialogPolicy([folder, name](const OpenFileDialogView&) {
      return std::vector<OpenFileStep>{OpenFileStep::ChangeFolder(folder), OpenFileStep::SelectFiles({name}),
                                       OpenFileStep::Press(IDOK)};
    });
  }

  KelvaronsHelper* helper_ = nullptr;
  std::wstring mainFile_;
};

TEST_F(KelvaronsHelperRolloutTest, TheRolloutShowsTheBlockAndItsControlsSetTheParameters) {
  ASSERT_NO_FATAL_FAILURE(OpenRolloutOfReference());
  EXPECT_EQ(helper_->editInterface, GetCOREInterface());
  EXPECT_EQ(Map()->GetTitle(), L"Parameters");
  EXPECT_NE(dynamic_cast<KelvaronsHelperDlgProc*>(Map()->GetUserDlgProc()), nullptr);
  EXPECT_EQ(ControlText(IDC_HELPER_FILE_NAME), mainFile_);
  EXPECT_EQ(ControlText(IDC_HELPER_PROXY_LABEL), L"Proxy File Name:");
  EXPECT_TRUE(Checked(IDC_HELPER_ACTIVE));
  EXPECT_FALSE(Checked(IDC_HELPER_NAME_PREFIX));
  EXPECT_TRUE(Checked(IDC_HELPER_RELOAD_ALWAYS));

  // A script's change shows in the rollout.
  Run(L"r.Overlay = true\nr.PersistReloadType = 2");
  EXPECT_TRUE(Checked(IDC_HELPER_OVERLAY));
  EXPECT_TRUE(Checked(IDC_HELPER_RELOAD_MANUALLY));
  EXPECT_FALSE(Checked(IDC_HELPER_RELOAD_ALWAYS));

  // The user's clicks set the parameters, and their accessor acts on them.
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_RELOAD_IF_CHANGED));
  EXPECT_EQ(Run(L"#(r.PersistReloadType, r.ReloadIfChanged)"), L"#(1, true)");
  EXPECT_TRUE(Checked(IDC_HELPER_RELOAD_IF_CHANGED));
  EXPECT_FALSE(Checked(IDC_HELPER_RELOAD_MANUALLY));
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_NAME_PREFIX));
  EXPECT_EQ(Run(L"#(r.UseNamePrefix, (getNodeByName \"house_Roof\") != undefined)"), L"#(true, true)");
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_ACTIVE));
  EXPECT_EQ(Run(L"#(r.Active, objects.count)"), L"#(false, 1)") << "switching Active off unloads";

  const HWND rollout = Rollout();
  helper_->EndEditParams(GetCOREInterface(), 0, nullptr);
  helper_ = nullptr;
  EXPECT_EQ(Map(), nullptr);
  EXPECT_FALSE(IsWindow(rollout));
}

TEST_F(KelvaronsHelperRolloutTest, CancellingTheBrowseChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenRolloutOfReference());
  INode* roof = Node(L"Roof");
  AnswerBrowse(nullptr);
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_BROWSE_FILE));
  ASSERT_EQ(GetOpenFileDialogRecords().size(), 1u);
  EXPECT_EQ(GetOpenFileDialogRecords()[0].title, L"Select File for Reference house");
  EXPECT_FALSE(GetOpenFileDialogRecords()[0].result);
  EXPECT_EQ(Run(L"r.FileName"), L"\"" + mainFile_ + L"\"");
  EXPECT_EQ(Node(L"Roof"), roof) << "nothing was loaded again";
}

TEST_F(KelvaronsHelperRolloutTest, ConfirmingAMainFileSetsItAndReloadsWhileAProxyWaitsForItsSwitch) {
  const std::wstring barn = SaveBoxScene(L"barn.max", L"Hayloft");
  ASSERT_NO_FATAL_FAILURE(OpenRolloutOfReference());

  AnswerBrowse(L"barn.max");
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_BROWSE_FILE));
  EXPECT_EQ(Run(L"r.FileName"), L"\"" + barn + L"\"");
  EXPECT_EQ(Node(L"Roof"), nullptr);
  EXPECT_NE(Node(L"Hayloft"), nullptr) << "the reference reloaded from the chosen file";
  EXPECT_EQ(ControlText(IDC_HELPER_FILE_NAME), barn) << "the rollout shows the new path";

  AnswerBrowse(L"house.max");
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_BROWSE_PROXY));
  ASSERT_EQ(GetOpenFileDialogRecords().size(), 1u);
  EXPECT_EQ(GetOpenFileDialogRecords()[0].title, L"Select Proxy File for Reference house");
  EXPECT_EQ(Run(L"r.ProxyFileName"), L"\"" + mainFile_ + L"\"");
  EXPECT_NE(Node(L"Hayloft"), nullptr) << "the proxy is not shown, so nothing reloads";
  EXPECT_EQ(Node(L"Roof"), nullptr);
}

TEST_F(KelvaronsHelperRolloutTest, ReloadReadsTheChangedFile) {
  SaveBoxScene(L"attic.max", L"Attic");
  ASSERT_NO_FATAL_FAILURE(OpenRolloutOfReference());
  // The source changes on disk while the rollout is open.
  std::filesystem::copy_file(dir_ / "attic.max", dir_ / "house.max", std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_RELOAD));
  EXPECT_NE(Node(L"Attic"), nullptr);
  EXPECT_EQ(Node(L"Roof"), nullptr);
  EXPECT_EQ(Run(L"r.FileName"), L"\"" + mainFile_ + L"\"");
}

TEST_F(KelvaronsHelperRolloutTest, ResetDropsTheLocalEditsAndMergeLeavesPlainNodes) {
  ASSERT_NO_FATAL_FAILURE(OpenRolloutOfReference());
  Run(L"$Roof.name = \"Rafters\"");
  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_RESET));
  EXPECT_NE(Node(L"Roof"), nullptr);
  EXPECT_EQ(Node(L"Rafters"), nullptr);

  ASSERT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_MERGE));
  EXPECT_EQ(Run(L"#(Kelvarons.NumKelvarons(), $Roof != undefined)"), L"#(0, true)");
  // The helper went with its node; the rollout left open reaches nothing.
  EXPECT_EQ(Map()->GetParamBlock(), nullptr);
  EXPECT_TRUE(PressDlgButton(Rollout(), IDC_HELPER_RELOAD));
  EXPECT_NE(Node(L"Roof"), nullptr);
}

} // namespace
