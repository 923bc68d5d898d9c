// Headless message boxes and dialogs: each is recorded and answered by the
// policy the test sets; dialogs are built from their registered resource
// and driven through their dialog procedure.
#include "win/DialogResource.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

namespace {

// Registers a three-control dialog under a made-up module handle, runs it through DialogBoxParamW,
// and compares the messages its procedure got with the record UIService kept. A policy, where one
// is set, names the buttons to press; without one the dialog is sent WM_CLOSE. Message boxes and
// beeps go into the same list of records, in call order. The service is shared by the tests, so
// SetUp and TearDown both clear its records and policies, and TearDown also takes the resource
// away.
HINSTANCE TestModule() { return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x7e57)); }

constexpr int kDialog = 500;
constexpr int kText = 1023;
constexpr int kRetry = 1500;

class DialogService : public ::testing::Test {
protected:
  void SetUp() override {
    DialogResource res;
    res.id = kDialog;
    res.caption = L"Reference Error";
    res.width = 367;
    res.height = 301;
    res.fontName = L"MS Shell Dlg";
    res.fontSize = 8;
    res.controls = {{kText, ControlResource::Kind::Edit, L"", 7, 7, 353, 268, ES_MULTILINE | ES_READONLY | WS_VSCROLL},
                    {IDOK, ControlResource::Kind::DefButton, L"OK", 310, 280, 50, 14, 0},
                    {kRetry, ControlResource::Kind::Button, L"Retry", 250, 280, 50, 14, 0}};
    RegisterDialogResource(TestModule(), res);
    UIService::Get().ClearRecords();
    UIService::Get().ResetPolicies();
    messages.clear();
  }
  void TearDown() override {
    UnregisterDialogResources(TestModule());
    UIService::Get().ResetPolicies();
    UIService::Get().ClearRecords();
  }

  // Static because Proc and Stubborn are plain callbacks with no fixture object to reach. SetUp
  // empties messages but leaves pendingText, so a test that checks the text sets it first.
  static inline std::vector<UINT> messages;
  static inline std::wstring pendingText;

  // Centres itself and shows the pending text; OK and closing end it with
  // IDOK, Retry with kRetry.
  static INT_PTR Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    // Recorded before the switch, so messages the procedure doesn't handle are seen too.
    messages.push_back(msg);
    switch (msg) {
    case WM_INITDIALOG:
      CenterWindow(dlg, GetParent());
      // The text is set while the dialog starts, before any button is pressed, which is why a
      // policy can already read it.
      SetDlgItemTextW(dlg, kText, pendingText.c_str());
      return TRUE;
    case WM_COMMAND:
      // The low word of wParam is the control's id. Any id but these two leaves the dialog open,
      // so the next press in a policy's list still reaches it.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == kRetry) EndDialog(dlg, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE: EndDialog(dlg, IDOK); return TRUE;
    default: return FALSE;
    }
  }
  // A procedure that ignores everything.
  static INT_PTR Stubborn(HWND, UINT msg, WPARAM, LPARAM) {
    messages.push_back(msg);
    return FALSE;
  }
  static HWND GetParent() { return UIService::Get().GetMainWindow(); }
};

TEST_F(DialogService, DialogIsBuiltFromItsResourceRecordedAndClosedByDefault) {
  pendingText = L"Error Loading Reference\r\nMerged Nodes: 12";
  const INT_PTR result =
      DialogBoxParamW(TestModule(), MAKEINTRESOURCE(kDialog), UIService::Get().GetMainWindow(), Proc, 0);
  EXPECT_EQ(result, IDOK);
  // With no policy there is no WM_COMMAND: the dialog is closed right after it starts, and Proc
  // turns the close into IDOK.
  EXPECT_EQ(messages, (std::vector<UINT>{WM_INITDIALOG, WM_CLOSE}));
  const auto& records = UIService::Get().Records();
  ASSERT_EQ(records.size(), 1u);
  const UIRecord& r = records[0];
  EXPECT_EQ(r.kind, UIRecord::Kind::Dialog);
  EXPECT_EQ(r.resourceId, kDialog);
  EXPECT_EQ(r.caption, L"Reference Error");
  // The record holds the controls' texts as the procedure left them: kText was registered empty
  // and filled by Proc, while the OK button keeps its text from the resource.
  EXPECT_EQ(r.controlTexts.at(kText), pendingText);
  EXPECT_EQ(r.controlTexts.at(IDOK), L"OK");
  EXPECT_TRUE(r.centred);
  EXPECT_EQ(r.owner, UIService::Get().GetMainWindow());
  EXPECT_EQ(r.result, IDOK);
}

TEST_F(DialogService, PolicyPressesButtonsInTurnUntilTheDialogEnds) {
  std::wstring seen;
  // Captures the local seen by reference, so the policy must not outlive the test; TearDown resets
  // it.
  UIService::Get().SetDialogPolicy([&](const UIRecord& dialog) {
    seen = dialog.controlTexts.at(kText);
    return std::vector<int>{4242, kRetry, IDOK};
  });
  pendingText = L"text";
  // 4242 matches no control and ends nothing, then kRetry ends the dialog with 1500, its own id.
  EXPECT_EQ(DialogBoxParamW(TestModule(), MAKEINTRESOURCE(kDialog), nullptr, Proc, 0), kRetry);
  EXPECT_EQ(seen, L"text");
  // The unknown id is sent too; OK is never sent, the dialog ended before.
  EXPECT_EQ(messages, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND, WM_COMMAND}));
}

TEST_F(DialogService, ADialogThatIgnoresClosingIsCancelled) {
  // Stubborn never calls EndDialog, so the service has to end the dialog itself after one
  // WM_CLOSE, or the call would not return.
  EXPECT_EQ(DialogBoxParamW(TestModule(), MAKEINTRESOURCE(kDialog), nullptr, Stubborn, 0), IDCANCEL);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_INITDIALOG, WM_CLOSE}));
  EXPECT_EQ(UIService::Get().Records().at(0).result, IDCANCEL);
}

TEST_F(DialogService, UnknownTemplatesAndStaleHandlesFail) {
  // The lookup needs both the module and the id: an unregistered id and a registered id under a
  // null module both answer -1, and neither leaves a record.
  EXPECT_EQ(DialogBoxParamW(TestModule(), MAKEINTRESOURCE(999), nullptr, Proc, 0), -1);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(kDialog), nullptr, Proc, 0), -1);
  EXPECT_TRUE(UIService::Get().Records().empty());
  UIService::Get().SetDialogPolicy([&](const UIRecord&) { return std::vector<int>{}; });
  DialogBoxParamW(TestModule(), MAKEINTRESOURCE(kDialog), nullptr,
                  [](HWND dlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
                    // Ends the dialog during its first message. The 7 given here is the result,
                    // with no button pressed.
                    if (msg == WM_INITDIALOG) EndDialog(dlg, 7);
                    return TRUE;
                  },
                  0);
  EXPECT_EQ(SetDlgItemTextW(reinterpret_cast<HWND>(static_cast<UINT_PTR>(99999)), kText, L"x"), FALSE);
  EXPECT_EQ(EndDialog(UIService::Get().GetMainWindow(), 1), FALSE); // the main window is no dialog
  // Still 7, so the refused EndDialog with 1 did not change the record.
  EXPECT_EQ(UIService::Get().Records().back().result, 7);
}

TEST_F(DialogService, MessageBoxesAnswerTheDefaultButtonOrThePolicy) {
  struct Case {
    UINT type;
    int answer;
  };
  // The expected answer is the type's default button: the first unless MB_DEFBUTTON2 or
  // MB_DEFBUTTON3 moves it. MB_YESNO alone gives IDYES, and with MB_DEFBUTTON2 it gives IDNO.
  const Case cases[] = {{MB_OK | MB_ICONWARNING, IDOK},   {MB_YESNO, IDYES},          {MB_YESNO | MB_DEFBUTTON2, IDNO},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_RETRYCANCEL, IDRETRY}};
  for (const Case& c : cases) EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", c.type), c.answer) << c.type;

  UIService::Get().SetMessageBoxPolicy([](const UIRecord& box) { return box.caption == L"Ask" ? IDNO : IDOK; });
  EXPECT_EQ(MessageBoxW(UIService::Get().GetMainWindow(), L"Really?", L"Ask", MB_YESNO), IDNO);
  MessageBeep(MB_ICONERROR);
  const auto& records = UIService::Get().Records();
  // Five boxes from the table, the one asked through the policy and the beep make seven, so the
  // policy's box is at index 5 and the beep at 6.
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[5].kind, UIRecord::Kind::MessageBox);
  EXPECT_EQ(records[5].text, L"Really?");
  EXPECT_EQ(records[5].result, IDNO);
  EXPECT_EQ(records[6].kind, UIRecord::Kind::Beep);
  EXPECT_EQ(records[6].type, MB_ICONERROR);
}

TEST_F(DialogService, QuietModeIsAFlagOfTheService) {
  EXPECT_FALSE(UIService::Get().GetQuietMode());
  UIService::Get().SetQuietMode(true);
  EXPECT_TRUE(UIService::Get().GetQuietMode());
  // Put back because the service is shared and this test expects the flag to start off.
  UIService::Get().SetQuietMode(false);
}

} // namespace
