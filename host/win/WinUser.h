// The windowing calls plug-ins make: message boxes, modal dialogs driven by a
// dialog procedure, control texts. Headless (the default) every box and
// dialog goes through the UI service, which records it and answers it by the
// policy tests set (UIService.h). Window handles are ids of the service; a
// stale handle finds nothing.
#pragma once

#include "core/HostTypes.h"

using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEW(i)
#define IS_INTRESOURCE(r) ((reinterpret_cast<UINT_PTR>(r) >> 16) == 0)

constexpr WORD LOWORD(UINT_PTR v) { return static_cast<WORD>(v & 0xffff); }
constexpr WORD HIWORD(UINT_PTR v) { return static_cast<WORD>((v >> 16) & 0xffff); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16); }

// Messages a dialog procedure receives.
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr WORD BN_CLICKED = 0;

// Standard control and result ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message box buttons, icons and default button.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;

BOOL MessageBeep(UINT type);
// Answers the id of the button the user (or the headless policy) chose.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Runs a modal dialog: resource templateName (MAKEINTRESOURCE(id)) of
// module, procedure proc, which first receives WM_INITDIALOG with init.
// Answers the value given to EndDialog, or -1 when the template is unknown.
INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM init);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
#define SetDlgItemText SetDlgItemTextW
// Copies at most max-1 characters and a terminating zero; answers the count.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int max);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Centres window on parent (the main window when parent is null).
BOOL CenterWindow(HWND window, HWND parent);
