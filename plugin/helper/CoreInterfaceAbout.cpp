/*
 * Builds the About box's template in code, registers it with the module when none is found under
 * its id, and runs the box modally on it. The layout leaves the version text empty, and the dialog
 * procedure fills it in before the box appears. Both sides refer to the controls by the ids in the
 * header, so a control renumbered on one side only would lose its text or its click.
 */
#include "helper/CoreInterfaceAbout.h"

#include "entry/Resources.h"
#include "win/OpenFileDialog.h"
#include "win/ShellExecute.h"
#include "win/UIService.h"
#include "win/WinUser.h"

namespace {

// A click on a link control, as its WM_NOTIFY code.
constexpr UINT kLinkClick = static_cast<UINT>(-2);

} // namespace

DialogResource AboutDialogResource() {
  using K = ControlResource::Kind;
  DialogResource dialog;
  dialog.id = IDD_ABOUT;
  dialog.caption = L"About";
  dialog.width = 228;
  dialog.height = 108;
  dialog.fontName = L"MS Shell Dlg";
  dialog.fontSize = 8;
  dialog.style = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
  dialog.controls = {
      DialogControl(IDC_ABOUT_TITLE, K::Static, L"Kelvarons for 3ds Max\nAdvanced External Reference System\nVersion:", 7, 7,
              150, 28),
      DialogControl(IDC_ABOUT_VERSION, K::Static, L"", 160, 23, 60, 8),
      DialogControl(IDC_ABOUT_TEXT1, K::Static, L"External references of scene files, with local edits kept", 7, 40, 214, 8),
      DialogControl(IDC_ABOUT_TEXT2, K::Static, L"across reloads.", 7, 50, 214, 8),
      DialogControl(IDC_ABOUT_TEXT3, K::Static, L"Web site:", 7, 66, 40, 8),
      DialogControl(IDC_ABOUT_LINK, K::Custom, L"www.kelvarons.com", 50, 66, 120, 8),
      DialogControl(IDOK, K::DefButton, L"OK", 171, 87, 50, 14),
  };
  return dialog;
}

void ShowAboutDialog() {
  HINSTANCE module = GetModuleInstance();
  // Registration happens only when the lookup fails, so a second showing reuses the template
  // registered by the first.
  if (!FindDialogResource(module, IDD_ABOUT)) RegisterDialogResource(module, AboutDialogResource());
  DialogBoxParamW(module, MAKEINTRESOURCE(IDD_ABOUT), UIService::Get().GetMainWindow(), AboutDlgProc, 0);
}

INT_PTR AboutDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_INITDIALOG:
    CenterWindow(hWnd, GetParent(hWnd));
    SetDlgItemText(hWnd, IDC_ABOUT_VERSION, kAboutVersion);
    return TRUE;
  case WM_NOTIFY: {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Both the sender and the code must match, since a control can send other notifications
    // through the same message.
    if (header && header->idFrom == IDC_ABOUT_LINK && header->code == kLinkClick)
      ShellExecuteW(nullptr, L"open", kAboutWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
    return TRUE;
  }
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK) EndDialog(hWnd, 1);
    return TRUE;
  // Ends the box directly, because the command branch above acts on IDOK alone.
  case WM_CLOSE: EndDialog(hWnd, 1); return TRUE;
  default: return FALSE;
  }
}
