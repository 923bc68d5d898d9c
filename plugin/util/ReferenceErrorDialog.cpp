/*
 * Builds the error dialog's template in code and runs it modally. ShowReferenceError leaves the
 * converted text in a file-wide variable, registers the template if the module has none yet and
 * starts the dialog, whose procedure copies the text into the edit control on WM_INITDIALOG. The
 * text must therefore be set before DialogBoxParamW is called.
 */
#include "util/ReferenceErrorDialog.h"

#include "util/Settings.h"

#include "entry/Resources.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <string>
#include <utility>

namespace {

MSTR gPendingErrorText;

} // namespace

DialogResource ReferenceErrorDialogResource() {
  DialogResource dialog;
  dialog.id = IDD_REFERENCE_ERROR;
  dialog.caption = L"Reference Error";
  dialog.width = 367;
  dialog.height = 301;
  dialog.fontName = L"MS Shell Dlg";
  dialog.fontSize = 8;
  dialog.style = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

  ControlResource text;
  text.id = IDC_REFERENCE_ERROR_TEXT;
  text.kind = ControlResource::Kind::Edit;
  text.x = 7;
  text.y = 7;
  text.width = 353;
  text.height = 268;
  text.style = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER;
  dialog.controls.push_back(text);

  ControlResource ok;
  ok.id = IDOK;
  ok.kind = ControlResource::Kind::DefButton;
  ok.text = L"OK";
  ok.x = 310;
  ok.y = 280;
  ok.width = 50;
  ok.height = 14;
  dialog.controls.push_back(ok);
  return dialog;
}

void ShowReferenceError(const MCHAR* text) {
  if (!CanShowDialogs())
    return;
  // The edit control breaks lines only at "\r\n".
  std::wstring pending;
  // A null text counts as empty; "a\nb" becomes "a\r\nb".
  for (const MCHAR* c = text ? text : L""; *c; ++c) {
    if (*c == L'\n')
      pending += L'\r';
    pending += *c;
  }
  gPendingErrorText = MSTR(std::move(pending));
  MessageBeep(MB_ICONERROR);
  HINSTANCE module = GetModuleInstance();
  if (!FindDialogResource(module, IDD_REFERENCE_ERROR))
    RegisterDialogResource(module, ReferenceErrorDialogResource());
  DialogBoxParamW(module, MAKEINTRESOURCE(IDD_REFERENCE_ERROR), UIService::Get().GetMainWindow(),
                  ReferenceErrorDlgProc, 0);
}

INT_PTR ReferenceErrorDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
  case WM_INITDIALOG:
    // The dialog is always owned by the host's main window.
    CenterWindow(hWnd, UIService::Get().GetMainWindow());
    SetDlgItemText(hWnd, IDC_REFERENCE_ERROR_TEXT, gPendingErrorText);
    return TRUE;
  case WM_COMMAND:
    // The edit control's notifications arrive as WM_COMMAND too, so the id is checked before
    // closing.
    if (LOWORD(wParam) == IDOK)
      EndDialog(hWnd, IDOK);
    return TRUE;
  // The default handling of WM_CLOSE would only send IDCANCEL, which the case above ignores, so
  // the title bar's close button ends the dialog here.
  case WM_CLOSE:
    EndDialog(hWnd, IDOK);
    return TRUE;
  default:
    return FALSE;
  }
}
