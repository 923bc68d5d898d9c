// The common open-file dialog, headless. GetOpenFileNameW builds the
// standard dialog (its folder list, file-name field, OK and Cancel) and, with
// OFN_ENABLETEMPLATE and OFN_ENABLEHOOK, the caller's child dialog from its
// template, run by the caller's hook procedure. The hook hears what it hears
// from the real dialog: WM_INITDIALOG (lParam: the OPENFILENAMEW), WM_NOTIFY
// with CDN_FOLDERCHANGE whenever the dialog shows a folder (the first time
// when it opens) and CDN_FILEOK before it accepts, WM_SIZE, the commands of
// its own controls and WM_DESTROY; it asks the dialog with the CDM_ messages
// and may post commands to it.
//
// The user is the policy that tests and scripts set: asked once the dialog
// shows, it answers the steps to take (change folder, type or select file
// names, press a button of the dialog or of the child, pick an entry of a
// combo box, resize, look at the windows). Files are the real file system's: accepting
// a name that does not exist (OFN_FILEMUSTEXIST) shows the host's "File not
// found" box and the dialog stays. A dialog still open after the steps is
// cancelled. Without a policy the dialog is cancelled at once.
#pragma once

#include "WinUser.h"

#include <functional>
#include <string>
#include <vector>

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize = sizeof(OPENFILENAMEW);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  LPCWSTR lpstrFilter = nullptr;
  LPWSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;
  LPWSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;
  LPWSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  LPCWSTR lpstrInitialDir = nullptr;
  LPCWSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  LPCWSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook = nullptr;
  LPCWSTR lpTemplateName = nullptr;
};

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// The WM_NOTIFY parameter of the dialog's notifications to the hook.
struct OFNOTIFYW {
  NMHDR hdr;
  OPENFILENAMEW* lpOFN;
  LPWSTR pszFile;
};

constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_ENABLEHOOK = 0x20;
constexpr DWORD OFN_ENABLETEMPLATE = 0x40;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_EXPLORER = 0x80000;
constexpr DWORD OFN_ENABLESIZING = 0x800000;

// Notification codes of the dialog to the hook.
constexpr UINT CDN_FOLDERCHANGE = static_cast<UINT>(-601);
constexpr UINT CDN_FILEOK = static_cast<UINT>(-606);

// Messages the hook sends the dialog. CDM_GETSPEC and CDM_GETFOLDERPATH
// (wParam: buffer size, lParam: buffer) copy the typed file name or the
// folder and answer its length with the terminating zero (the size needed
// when the buffer is too small; nothing is copied then). CDM_SETCONTROLTEXT
// (wParam: control id, lParam: text) sets a control's text.
constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_GETSPEC = CDM_FIRST;
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;
constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 4;

// Controls of the standard dialog.
constexpr int IDC_OPEN_FILE_NAME = 1152; // the file-name field
constexpr int IDC_OPEN_FOLDER_LIST = 1120;
constexpr int IDC_OPEN_STANDARD_AREA = 1119; // where a child template puts the standard controls

// CommDlgExtendedError answers.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Runs the dialog. TRUE when the user confirmed: lpstrFile then holds the
// full path of the one file chosen, or (OFN_ALLOWMULTISELECT, several files)
// the folder and each file name, every text ending with a zero and the whole
// with a second one. FALSE when cancelled or failed (CommDlgExtendedError
// tells which; lpstrFile is untouched then).
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
// Why the last GetOpenFileNameW answered FALSE; 0 for a cancel.
DWORD CommDlgExtendedError();

// One thing the user does.
struct OpenFileStep {
  enum class Action { ChangeFolder, TypeFileName, SelectFiles, Press, SelectComboItem, Resize, Inspect };
  Action action = Action::Press;
  std::wstring text;               // ChangeFolder: the folder; TypeFileName: the text
  std::vector<std::wstring> files; // SelectFiles: names in the current folder
  int id = 0;                      // Press, SelectComboItem: a control of the dialog or the child
  int index = 0;                   // SelectComboItem: the entry
  int width = 0, height = 0;       // Resize: the dialog's new size in pixels
  std::function<void(HWND dialog, HWND child)> inspect;

  // A folder that does not exist is not entered.
  static OpenFileStep ChangeFolder(std::wstring folder);
  static OpenFileStep TypeFileName(std::wstring text);
  // Selecting files in the list: the file-name field shows them as Explorer
  // does (one name, or each name in double quotes).
  static OpenFileStep SelectFiles(std::vector<std::wstring> names);
  // A hidden control cannot be pressed; the step is then skipped.
  static OpenFileStep Press(int controlId);
  // Picks entry index of combo box controlId of the child (or of the
  // dialog); the combo's owner hears CBN_SELCHANGE. A missing entry is not
  // picked.
  static OpenFileStep SelectComboItem(int controlId, int index);
  static OpenFileStep Resize(int width, int height);
  static OpenFileStep Inspect(std::function<void(HWND dialog, HWND child)> look);
};

// What the policy sees when the dialog shows.
struct OpenFileDialogView {
  std::wstring title;
  std::wstring folder;
  std::wstring fileName;
  DWORD flags = 0;
  bool hasChild = false;
};

using OpenFileDialogPolicy = std::function<std::vector<OpenFileStep>(const OpenFileDialogView&)>;
// Null: every dialog is cancelled.
void SetOpenFileDialogPolicy(OpenFileDialogPolicy policy);

// What each dialog came to, in order.
struct OpenFileDialogRecord {
  std::wstring title;
  std::wstring initialFolder;
  std::wstring folder;   // the folder shown last
  std::wstring fileName; // the file-name field at the end
  DWORD flags = 0;
  BOOL result = FALSE;
};
const std::vector<OpenFileDialogRecord>& GetOpenFileDialogRecords();
void ClearOpenFileDialogRecords();
