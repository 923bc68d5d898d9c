/*
 * Shows the system's open-file dialog with a history list and a "+" button added.
 * GetOpenMaxFileNames makes the history object, hands it over in lCustData and waits in
 * GetOpenFileNameW until the dialog closes. Meanwhile OpenFileDialogHook gets the messages: OnInit
 * stores the history in gHistory, the size and folder handlers line the added controls up with the
 * dialog's own, and OnFileOk saves the list. gHistory is a single pointer, so the code serves one
 * open dialog at a time.
 */
#include "util/OpenMaxFileDialog.h"

#include "entry/Resources.h"
#include "win/BmmHistoryList.h"
#include "win/FilterList.h"
#include "win/OpenFileDialog.h"
#include "win/UIScale.h"
#include "win/UIService.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kFileBufferSize = 2048;
constexpr int kSpecBufferSize = 1024;
constexpr int kFolderBufferSize = 260;
// With OFN_EXPLORER the template becomes a child window of the dialog. The handlers therefore look
// for the added controls in the child and for OK, Cancel and the folder list in its parent.
constexpr DWORD kDialogFlags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                               OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;

// The history list of the dialog now open; from its initialisation to its
// destruction.
bmmHistoryList* gHistory = nullptr;

struct Sizes {
  int s12, s14, s24, s28;
};

// Pixel sizes of the layout, scaled once per process.
const Sizes& ScaledSizes() {
  static const Sizes sizes = [] {
    const float s = MaxSDK::GetUIScaleFactor(-1);
    return Sizes{static_cast<int>(12 * s), static_cast<int>(14 * s), static_cast<int>(24 * s),
                 static_cast<int>(28 * s)};
  }();
  return sizes;
}

// Asks for the scale factor at every call, while ScaledSizes keeps the one from its first use.
int ScaledS8() { return static_cast<int>(8 * MaxSDK::GetUIScaleFactor(-1)); }

// The window's rectangle in the coordinates of its parent.
RECT RectIn(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  // GetWindowRect answers in screen coordinates, which the null source window stands for;
  // MoveWindow needs those of the parent.
  MapWindowPoints(nullptr, parent, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void Place(HWND window, const RECT& r) { MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE); }

void MoveRight(HWND window, HWND parent, int by) {
  RECT r = RectIn(window, parent);
  r.left += by;
  r.right += by;
  Place(window, r);
}

// The "+" button beside OK: OK's top and bottom, S28 left of OK's left edge,
// S24 wide. It shows as OK does only while the history list shows.
void PlacePlusButton(HWND dialog, HWND child) {
  const HWND ok = GetDlgItem(dialog, IDOK);
  const HWND plus = GetDlgItem(child, IDC_FILE_DIALOG_PLUS);
  if (!ok || !plus) return;
  const Sizes& sz = ScaledSizes();
  // OK belongs to the dialog and "+" to the child, so OK's rectangle is taken in the child's
  // coordinates. At scale 1, an OK that starts at 400 puts "+" from 372 to 396.
  const RECT okRect = RectIn(ok, child);
  Place(plus, RECT{okRect.left - sz.s28, okRect.top, okRect.left - sz.s28 + sz.s24, okRect.bottom});
  const bool show = gHistory && gHistory->ListShown() == 1 && IsWindowVisible(ok);
  ShowWindow(plus, show ? SW_SHOW : SW_HIDE);
}

void OnInit(HWND child, const OPENFILENAMEW* ofn) {
  gHistory = ofn ? reinterpret_cast<bmmHistoryList*>(ofn->lCustData) : nullptr;
  const HWND dialog = GetParent(child);
  if (gHistory) {
    gHistory->SetDlgInfo(dialog, child, IDC_FILE_DIALOG_HISTORY);
    gHistory->LoadList();
  }
  if (GetDlgItem(child, IDC_FILE_DIALOG_PLUS)) {
    const Sizes& sz = ScaledSizes();
    // OK moves first, because "+" takes its place from OK's new left edge.
    MoveRight(GetDlgItem(dialog, IDOK), dialog, sz.s14 - sz.s12);
    PlacePlusButton(dialog, child);
    MoveRight(GetDlgItem(dialog, IDCANCEL), dialog, sz.s14 - sz.s12);
  }
  MaxSDK::ScaleFileOpenSaveDialogToolbar(child);
}

void OnSize(HWND child) {
  const HWND dialog = GetParent(child);
  if (!dialog) return;
  if (GetDlgItem(child, IDC_FILE_DIALOG_PLUS)) PlacePlusButton(dialog, child);
  const HWND combo = GetDlgItem(child, IDC_FILE_DIALOG_HISTORY);
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (!combo || !cancel) return;
  RECT r = RectIn(combo, child);
  // Only the right edge changes, to end level with Cancel; the left edge stays where it was.
  r.right = RectIn(cancel, child).right;
  Place(combo, r);
}

void OnFolderChange(HWND child, const OFNOTIFYW* notice) {
  if (!gHistory) return;
  const HWND dialog = GetParent(child);
  const HWND list = GetDlgItem(dialog, IDC_OPEN_FOLDER_LIST);
  if (list) {
    const RECT listRect = RectIn(list, child);
    if (const HWND label = GetDlgItem(child, IDC_FILE_DIALOG_HISTORY_LABEL)) {
      RECT r = RectIn(label, child);
      // The label keeps its width and ends just left of the list: at scale 1, with the list at
      // 100, a label 40 wide runs from 52 to 92.
      const int width = r.right - r.left;
      r.right = listRect.left - ScaledS8();
      r.left = r.right - width;
      Place(label, r);
    }
    if (const HWND combo = GetDlgItem(child, IDC_FILE_DIALOG_HISTORY)) {
      RECT r = RectIn(combo, child);
      r.left = listRect.left;
      r.right = listRect.right;
      Place(combo, r);
    }
  }
  gHistory->NewPath(notice && notice->lpOFN ? notice->lpOFN->lpstrInitialDir : nullptr);
}

void OnFileOk(HWND child) {
  if (!gHistory) return;
  wchar_t folder[kFolderBufferSize] = {};
  const LRESULT n = SendMessageW(GetParent(child), CDM_GETFOLDERPATH, kFolderBufferSize,
                                 reinterpret_cast<LPARAM>(folder));
  // A folder that could not be read is passed on as an empty text, not as null.
  gHistory->NewPath(n < 1 ? L"" : folder);
  gHistory->SaveList();
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// "+": the typed name numbered one up (two digits at least), then OK.
void OnPlus(HWND child) {
  const HWND dialog = GetParent(child);
  wchar_t typedName[kSpecBufferSize] = {};
  const LRESULT got = SendMessageW(dialog, CDM_GETSPEC, kSpecBufferSize, reinterpret_cast<LPARAM>(typedName));
  std::wstring name = got < 1 ? std::wstring() : std::wstring(typedName);
  const auto len = static_cast<long>(name.size());

  std::wstring extension;
  // Tries the last four characters from left to right, so an extension has at most three
  // characters after its dot: in shot.max, 8 long, the dot is at 4. The positions are signed since
  // they go below 0 for short names; pos > 0 skips those and a leading dot.
  for (long pos : {len - 4, len - 3, len - 2, len - 1}) {
    if (pos > 0 && name[static_cast<std::size_t>(pos)] == L'.') {
      extension = name.substr(static_cast<std::size_t>(pos));
      name.resize(static_cast<std::size_t>(pos));
      break;
    }
  }
  const bool hadName = !name.empty();
  const std::size_t n = name.size();
  wchar_t number[16] = L"01";
  // Asks for a character before the two digits, so shot07 becomes shot08 and a name without
  // digits, such as shot, becomes shot01.
  if (n > 2 && IsDigit(name[n - 1]) && IsDigit(name[n - 2])) {
    const int value = (name[n - 2] - L'0') * 10 + (name[n - 1] - L'0');
    name.resize(n - 2);
    std::swprintf(number, 16, L"%02d", value + 1);
  }
  const std::wstring next = name + number + extension;
  // An empty name field stays empty, but OK is still pressed.
  if (hadName)
    SendMessageW(dialog, CDM_SETCONTROLTEXT, IDC_OPEN_FILE_NAME, reinterpret_cast<LPARAM>(next.c_str()));
  // Posted rather than sent, so the dialog handles OK after this hook call has returned.
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

} // namespace

DialogResource FileDialogTemplateResource() {
  using K = ControlResource::Kind;
  DialogResource d;
  d.id = IDD_FILE_DIALOG_TEMPLATE;
  d.width = 283;
  d.height = 129;
  d.fontName = L"MS Sans Serif";
  d.fontSize = 8;
  d.style = 0x54000040;
  // The handlers find these controls by the ids given here and pass over one that GetDlgItem does
  // not find.
  d.controls = {
      DialogControl(IDC_FILE_DIALOG_STANDARD_AREA, K::Static, L" ", 0, 20, 274, 109, 0x50020000),
      DialogControl(IDC_FILE_DIALOG_HISTORY, K::ComboBox, L"", 35, 4, 240, 189, 0x50210003),
      DialogControl(IDC_FILE_DIALOG_HISTORY_LABEL, K::Static, L"History:", 8, 7, 24, 8, 0x50020000),
      DialogControl(IDC_FILE_DIALOG_PLUS, K::Button, L"+", 273, 105, 9, 14, 0x50010000),
  };
  return d;
}

// Here dialog is the template's child window, not the file dialog around it. An answer of 0 leaves
// the message to the default handling, which for CDN_FILEOK accepts the chosen file.
UINT_PTR OpenFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    OnInit(dialog, reinterpret_cast<const OPENFILENAMEW*>(lParam));
    return 0;
  case WM_SIZE:
    OnSize(dialog);
    return 0;
  case WM_NOTIFY: {
    const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (!notice) return 0;
    if (notice->hdr.code == CDN_FOLDERCHANGE) OnFolderChange(dialog, notice);
    else if (notice->hdr.code == CDN_FILEOK) OnFileOk(dialog);
    return 0;
  }
  case WM_COMMAND:
    if (LOWORD(wParam) == IDC_FILE_DIALOG_HISTORY && HIWORD(wParam) == CBN_SELCHANGE) {
      if (gHistory) gHistory->SetPath(false);
      return 0;
    }
    if (LOWORD(wParam) == IDC_FILE_DIALOG_PLUS) {
      OnPlus(dialog);
      return 1;
    }
    return 0;
  case WM_DESTROY:
    // The history object is a local of GetOpenMaxFileNames, so the pointer must not outlive the
    // dialog.
    gHistory = nullptr;
    return 0;
  default:
    return 0;
  }
}

// On entry fileName gives the folder to start in. Without a list it receives the chosen path; with
// one it stays unchanged and the choice goes to the list.
bool GetOpenMaxFileNames(WStr& fileName, const WStr& title, StringTab* list) {
  // The dialog reads its first file name from this buffer, so it has to start out as zeros.
  std::vector<wchar_t> buffer(kFileBufferSize, L'\0');
  const MCHAR* historyTitle = GetString(IDS_FILE_HISTORY_TITLE);
  bmmHistoryList history(historyTitle ? historyTitle : L"", L"");
  history.LoadDefaults();

  FilterList filters;
  for (const wchar_t* entry : {L"3ds Max (*.max)", L"*.max", L"3ds Max Characters (*.chr)", L"*.chr",
                               L"All files (*.*)", L"*.*"})
    filters.Append(entry);
  filters.SetFilterIndex(1);

  HINSTANCE module = GetModuleInstance();
  if (!FindDialogResource(module, IDD_FILE_DIALOG_TEMPLATE))
    RegisterDialogResource(module, FileDialogTemplateResource());

  OPENFILENAMEW ofn;
  ofn.hwndOwner = UIService::Get().GetMainWindow();
  ofn.hInstance = module;
  ofn.lpstrFilter = filters;
  ofn.nFilterIndex = static_cast<DWORD>(filters.GetFilterIndex());
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = kFileBufferSize;
  ofn.lpstrInitialDir = fileName.data();
  ofn.lpstrTitle = title.data();
  ofn.lCustData = reinterpret_cast<LPARAM>(&history);
  ofn.lpfnHook = OpenFileDialogHook;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_FILE_DIALOG_TEMPLATE);
  ofn.Flags = kDialogFlags | (list ? OFN_ALLOWMULTISELECT : 0);
  // Cancelling and failing, for instance on a selection too long for the buffer, both end here,
  // with fileName and list as they were.
  if (!GetOpenFileNameW(&ofn)) return false;

  if (!list) {
    fileName = WStr(buffer.data());
    return true;
  }
  // The texts lie one after another, each ended by a null, with an empty one last. One chosen file
  // gives its full path; several give the folder first and then the bare names, so two files make
  // three entries.
  for (const wchar_t* text = buffer.data(); *text; text += std::wcslen(text) + 1) list->Append(new WStr(text));
  return true;
}
