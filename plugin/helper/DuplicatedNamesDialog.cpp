/*
 * Builds, shows and runs the modal dialog that lists duplicated names. The caller's text and
 * options travel to the dialog procedure through file-level variables, and the state of the check
 * box comes back the same way. Since there is one set of these variables, only one such dialog can
 * be in use at a time.
 */
#include "helper/DuplicatedNamesDialog.h"

#include "entry/Resources.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <utility>

namespace {

// Written right before the dialog shows, read by its procedure; they keep
// their last values between dialogs.
MSTR gListText;
MSTR gReferenceName;
int gOfferSwitchOff = 0;
int gSwitchOffAnswer = 0;

} // namespace

DialogResource DuplicatedNamesDialogResource() {
  using Kind = ControlResource::Kind;
  DialogResource dialog;
  dialog.id = IDD_DUPLICATED_NAMES;
  dialog.caption = L"Duplicated Names Warning";
  dialog.width = 315;
  dialog.height = 185;
  dialog.fontName = L"MS Shell Dlg";
  dialog.fontSize = 8;
  dialog.style = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
  // The group box has no id of its own and shows no text.
  dialog.controls.push_back(DialogControl(-1, Kind::Static, L"", 7, 4, 301, 155));
  dialog.controls.push_back(
      DialogControl(IDC_DUPLICATED_NAMES_LABEL, Kind::Static,
              L"There are nodes with duplicated names in this reference, it may not work properly.", 14, 12, 287, 14));
  // A multiline edit control breaks lines at "\r\n", which is what CollectDuplicatedNames puts
  // after each name.
  dialog.controls.push_back(DialogControl(IDC_DUPLICATED_NAMES_LIST, Kind::Edit, L"", 16, 28, 284, 124,
                                    ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER));
  dialog.controls.push_back(
      DialogControl(IDC_DUPLICATED_NAMES_DONT_SHOW, Kind::CheckBox, L"Dont show this message again.", 7, 168, 177, 10));
  dialog.controls.push_back(DialogControl(IDOK, Kind::DefButton, L"OK", 259, 164, 50, 14));
  return dialog;
}

bool ShowDuplicatedNamesDialog(const MSTR& listText, const MSTR& referenceName, bool offerSwitchOff) {
  gListText = listText;
  gReferenceName = referenceName;
  gOfferSwitchOff = offerSwitchOff ? 1 : 0;
  // Cleared so that a dialog that fails to open cannot hand back the answer of an earlier one.
  gSwitchOffAnswer = 0;
  HINSTANCE module = GetModuleInstance();
  // The layout is registered only when the module has none under this id, so later calls reuse the
  // first registration.
  if (!FindDialogResource(module, IDD_DUPLICATED_NAMES))
    RegisterDialogResource(module, DuplicatedNamesDialogResource());
  // Returns only after EndDialog, so the answer is already stored when the next line reads it.
  DialogBoxParamW(module, MAKEINTRESOURCE(IDD_DUPLICATED_NAMES), UIService::Get().GetMainWindow(),
                  DuplicatedNamesDlgProc, 0);
  return offerSwitchOff && gSwitchOffAnswer != 0;
}

INT_PTR DuplicatedNamesDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
  case WM_INITDIALOG: {
    CenterWindow(hWnd, UIService::Get().GetMainWindow());
    const MSTR title = MSTR(L"Duplicated Names Warning - ") + gReferenceName;
    SetWindowTextW(hWnd, title.data());
    SetDlgItemText(hWnd, IDC_DUPLICATED_NAMES_LIST, gListText.data());
    // The hidden box still exists and stays unchecked, so reading it on closing gives 0.
    if (!gOfferSwitchOff) ShowWindow(GetDlgItem(hWnd, IDC_DUPLICATED_NAMES_DONT_SHOW), SW_HIDE);
    return TRUE;
  }
  case WM_COMMAND:
    // Other commands, such as the IDCANCEL that Escape sends, count as handled and leave the
    // dialog open.
    if (LOWORD(wParam) == IDOK) {
      gSwitchOffAnswer = IsDlgButtonChecked(hWnd, IDC_DUPLICATED_NAMES_DONT_SHOW) == BST_CHECKED ? 1 : 0;
      EndDialog(hWnd, IDOK);
    }
    return TRUE;
  case WM_CLOSE:
    // Closing from the title bar keeps a checked box just as OK does.
    gSwitchOffAnswer = IsDlgButtonChecked(hWnd, IDC_DUPLICATED_NAMES_DONT_SHOW) == BST_CHECKED ? 1 : 0;
    EndDialog(hWnd, IDOK);
    return TRUE;
  default:
    return FALSE;
  }
}
