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
// Check boxes of dialogs: an automatic check box flips its state when it is
// pressed, before its dialog hears of the press.
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// Centres window on parent (the main window when parent is null).
BOOL CenterWindow(HWND window, HWND parent);

// ---- Windows beyond modal dialogs ----
// Top-level windows (other tools' windows that plug-ins look for), modeless
// and child dialogs, placement, visibility and messages. Window positions are
// pixels: a top-level window's in screen coordinates, a child's (a control,
// a child dialog) relative to its parent. A window's client area is the
// whole window (there are no frames headless).

using HMENU = void*;

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_USER = 0x0400;

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Combo boxes: messages, the selection-change notification (WM_COMMAND to
// the parent) and the error answer.
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr WORD CBN_SELCHANGE = 1;
constexpr LRESULT CB_ERR = -1;

struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};

// A window of class className titled windowName. Without WS_CHILD it is a
// top-level window (parent, when given, is its owner) and, with WS_VISIBLE,
// becomes the active window; with WS_CHILD it is a child of parent. Answers
// null for a child without a live parent.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// A modeless dialog from resource templateName of module, with its controls;
// a template with WS_CHILD makes a child of parent, otherwise a top-level
// dialog owned by parent. proc gets WM_INITDIALOG with init before the call
// returns. Null when the template is unknown.
HWND CreateDialogParamW(HINSTANCE module, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM init);
// Destroys the window, its children and the windows it owns, each told
// WM_DESTROY (through its procedure) first. FALSE for the main window, a
// running modal dialog (DialogBoxParamW ends those) and a stale handle.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The first top-level window, in creation order, of that class and title
// (either may be null: any); null when none.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
// The active top-level window: the last one activated that still exists, the
// main window otherwise.
HWND GetActiveWindow();
// Activates a top-level window; answers the one active before (null when
// window is not a top-level window, nothing changing then).
HWND SetActiveWindow(HWND window);
// Copies at most max-1 characters of the title (a control's text) and a zero;
// answers the count.
int GetWindowTextW(HWND window, LPWSTR buffer, int max);
// A child's parent, a top-level window's owner; null for none.
HWND GetParent(HWND window);
int GetDlgCtrlID(HWND window);
// The window's rectangle in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
// Converts points from from's coordinates to to's (null: the screen).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL ScreenToClient(HWND window, POINT* point);
// Places the window (parent's coordinates for a child, screen for a
// top-level window). A dialog whose size changes gets WM_SIZE.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
// Whether the window and every parent of it are shown.
BOOL IsWindowVisible(HWND window);
// Sends a message: combo boxes answer the CB_ messages themselves, windows
// with a procedure (dialogs) answer through it; anything else answers 0.
// Selecting in a combo box with CB_SETCURSEL sends no notification, as in
// the host.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The user's click on control id of a modeless dialog: an automatic check
// box flips, then the dialog hears WM_COMMAND with BN_CLICKED. FALSE, with
// nothing done, for a missing or hidden control.
BOOL PressDlgButton(HWND dialog, int id);
// Queues a message for window; DispatchPostedMessage delivers it.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Host side of the message loop: delivers the oldest posted message (through
// SendMessageW); messages for windows destroyed since are dropped. Answers
// false when the queue is empty.
bool DispatchPostedMessage();
