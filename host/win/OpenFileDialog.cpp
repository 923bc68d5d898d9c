/*
 * Plays an open-file dialog from a list of steps instead of live input. GetOpenFileNameW builds
 * the windows around one Session on its own stack, asks the policy once for its steps and runs
 * them through Take. Button presses travel as WM_COMMAND to DialogProc, where OK leads to Accept
 * and Cancel to End, while CallHook passes events to the caller's hook. Once the session has ended
 * no further step runs. Sessions() maps the window handles to that stack object, so its entries
 * must go before the function returns.
 */
#include "OpenFileDialog.h"

#include "DialogResource.h"
#include "HostPaths.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

constexpr int kStandardTemplateId = 1536;
constexpr int kFileTypeCombo = 1136;
constexpr int kFileNameLabel = 1090;
constexpr int kFileTypeLabel = 1089;

// The host's own module handle for its dialog resources.
HINSTANCE HostModule() {
  // Only the address matters: it is unique in the process, so templates registered under it stay
  // apart from those of a caller's module.
  static char tag;
  return reinterpret_cast<HINSTANCE>(&tag);
}

// The state of one running dialog. The two window procedures reach it by handle, and its outcome
// (result, error) is copied out once the windows are gone.
struct Session {
  OPENFILENAMEW* ofn = nullptr;
  HWND dialog = nullptr;
  HWND child = nullptr;
  std::wstring initialFolder;
  std::wstring folder;
  // Set when the outcome is fixed; it stops the step loop, the message loop and further OK or
  // Cancel commands.
  bool ended = false;
  BOOL result = FALSE;
  DWORD error = 0;
};

std::map<HWND, Session*>& Sessions() {
  static std::map<HWND, Session*> sessions;
  return sessions;
}

// Null for a window not yet registered, as with messages that arrive before WM_INITDIALOG; the
// window procedures then answer 0.
Session* SessionOf(HWND h) {
  auto it = Sessions().find(h);
  return it == Sessions().end() ? nullptr : it->second;
}

OpenFileDialogPolicy& Policy() {
  static OpenFileDialogPolicy policy;
  return policy;
}

std::vector<OpenFileDialogRecord>& Records() {
  static std::vector<OpenFileDialogRecord> records;
  return records;
}

DWORD& LastError() {
  static DWORD error = 0;
  return error;
}

void RegisterStandardTemplate() {
  // The template is registered on the first dialog and found again by later ones.
  if (FindDialogResource(HostModule(), kStandardTemplateId)) return;
  using K = ControlResource::Kind;
  DialogResource d;
  d.id = kStandardTemplateId;
  d.caption = L"Open";
  d.width = 280;
  d.height = 164;
  d.fontName = L"MS Shell Dlg";
  d.fontSize = 8;
  d.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  d.controls = {
      DialogControl(IDC_OPEN_FOLDER_LIST, K::Custom, L"", 4, 4, 272, 112),
      DialogControl(kFileNameLabel, K::Static, L"File name:", 4, 126, 50, 8),
      DialogControl(IDC_OPEN_FILE_NAME, K::Edit, L"", 56, 124, 160, 12),
      DialogControl(kFileTypeLabel, K::Static, L"Files of type:", 4, 144, 50, 8),
      DialogControl(kFileTypeCombo, K::ComboBox, L"", 56, 142, 160, 100),
      DialogControl(IDOK, K::DefButton, L"Open", 222, 124, 50, 14),
      DialogControl(IDCANCEL, K::Button, L"Cancel", 222, 142, 50, 14),
  };
  RegisterDialogResource(HostModule(), std::move(d));
}

std::wstring TextOf(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  std::wstring text(4096, L'\0');
  // GetWindowTextW answers the count without the terminating zero, so the string is cut to the
  // real text. Longer text is truncated to 4095 characters.
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Copies text into (buffer, size) when it fits; answers the size it needs.
LRESULT CopyOut(const std::wstring& text, WPARAM size, LPARAM buffer) {
  // The count includes the terminating zero: "ab" needs 3, so a buffer of 2 stays untouched and
  // the caller learns to bring 3.
  const std::size_t needed = text.size() + 1;
  if (buffer && size >= needed) {
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    text.copy(out, text.size());
    out[text.size()] = L'\0';
  }
  return static_cast<LRESULT>(needed);
}

bool IsFolder(const std::wstring& path) {
  std::error_code ec;
  // The error_code overload makes an unreadable or missing path answer false instead of throwing.
  return !path.empty() && std::filesystem::is_directory(ToNativePath(path), ec);
}

bool IsFile(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ToNativePath(path), ec);
}

// Works on the text alone, so the path need not exist. The root keeps its slash, while "/a/b/"
// becomes "/a/b"; Accept relies on this when it cuts a path at its last slash.
std::wstring Normal(const std::wstring& path) {
  std::wstring n = FromNativePath(ToNativePath(path).lexically_normal());
  while (n.size() > 1 && n.back() == L'/') n.pop_back();
  return n;
}

// A name starting with a slash ignores the folder. Otherwise folder "/a/b" with "../c" gives
// "/a/c", and an empty name gives the folder itself.
std::wstring Resolve(const std::wstring& folder, const std::wstring& name) {
  if (!name.empty() && name.front() == L'/') return Normal(name);
  return Normal(folder + L"/" + name);
}

UINT_PTR CallHook(Session& s, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answers 0, which callers read as no objection, when there is no child window, no hook flag or
  // no hook procedure. The child must therefore be stored in the session before the hook can hear
  // anything.
  if (!s.child || !(s.ofn->Flags & OFN_ENABLEHOOK) || !s.ofn->lpfnHook) return 0;
  return s.ofn->lpfnHook(s.child, message, wParam, lParam);
}

UINT_PTR Notify(Session& s, UINT code) {
  // The notice lives on the stack, so the hook may use it only during the call. Its pszFile is the
  // caller's own buffer.
  OFNOTIFYW notice{NMHDR{s.dialog, 0, code}, s.ofn, s.ofn->lpstrFile};
  return CallHook(s, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

// Folder and field are updated before the hook is told, so a hook that queries the dialog during
// CDN_FOLDERCHANGE gets the new folder and an empty name.
void ShowFolder(Session& s, const std::wstring& folder) {
  s.folder = folder;
  SetDlgItemTextW(s.dialog, IDC_OPEN_FILE_NAME, L"");
  Notify(s, CDN_FOLDERCHANGE);
}

void End(Session& s, BOOL result, DWORD error) {
  s.ended = true;
  s.result = result;
  s.error = error;
}

void Warn(Session& s, const std::wstring& text) {
  wchar_t title[512] = {};
  GetWindowTextW(s.dialog, title, 512);
  MessageBoxW(s.dialog, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

// The names typed or selected: one name, or each name of a list in quotes.
std::vector<std::wstring> ParseNames(const std::wstring& text, bool& quoted) {
  // The text "a.txt" "b.txt", quotes included, gives a.txt and b.txt. Anything between the quoted
  // names is skipped, and a last name without its closing quote is dropped, so the list can come
  // back empty. Unquoted text is one name, spaces and all.
  std::vector<std::wstring> names;
  quoted = !text.empty() && text.front() == L'"';
  if (!quoted) {
    names.push_back(text);
    return names;
  }
  for (std::size_t pos = 0; (pos = text.find(L'"', pos)) != std::wstring::npos;) {
    const std::size_t close = text.find(L'"', pos + 1);
    if (close == std::wstring::npos) break;
    names.push_back(text.substr(pos + 1, close - pos - 1));
    pos = close + 1;
  }
  return names;
}

// OK: opens a typed folder, or checks the names and hands them over.
void Accept(Session& s) {
  std::wstring text = TextOf(s.dialog, IDC_OPEN_FILE_NAME);
  // For a field of blanks the search finds nothing and the whole text is erased; the next line
  // then has nothing to cut, and OK does nothing.
  text.erase(0, text.find_first_not_of(L' '));
  text.erase(text.find_last_not_of(L' ') + 1);
  if (text.empty()) return;
  bool quoted = false;
  const std::vector<std::wstring> names = ParseNames(text, quoted);
  if (names.empty()) return;
  // A single name that is a folder is browsed to rather than returned, so typing ".." and pressing
  // OK moves up one level.
  if (names.size() == 1 && IsFolder(Resolve(s.folder, names[0]))) {
    ShowFolder(s, Resolve(s.folder, names[0]));
    return;
  }
  const DWORD flags = s.ofn->Flags;
  if (names.size() > 1 && !(flags & OFN_ALLOWMULTISELECT)) {
    Warn(s, text + L"\nThe file name is not valid.");
    return;
  }
  // Every name is checked before anything is written to the caller's buffer; the first bad one
  // shows a box and leaves the dialog open for another try.
  std::vector<std::wstring> paths;
  for (const std::wstring& name : names) {
    const std::wstring path = Resolve(s.folder, name);
    const std::wstring folder = path.substr(0, path.find_last_of(L'/'));
    // A path directly under the root, such as "/x", leaves an empty folder part, which stands for
    // the root here.
    if ((flags & OFN_PATHMUSTEXIST) && !IsFolder(folder.empty() ? L"/" : folder)) {
      Warn(s, path + L"\nPath does not exist.\nCheck the path and try again.");
      return;
    }
    if ((flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
      Warn(s, path + L"\nFile not found.\nCheck the file name and try again.");
      return;
    }
    paths.push_back(path);
  }

  std::wstring result;
  if (paths.size() == 1) {
    result = paths[0];
    result += L'\0';
  } else {
    // With several files the folder comes first and the names follow as typed, not as full paths:
    // folder "/a" with x and y gives "/a", "x", "y", each ending in a zero.
    result = s.folder;
    result += L'\0';
    for (const std::wstring& name : names) {
      result += name;
      result += L'\0';
    }
  }
  result += L'\0';
  // The size includes both closing zeros: "/a/b.txt" has 8 characters and needs nMaxFile of at
  // least 10. Too small a buffer ends the dialog with an error instead of leaving it open.
  if (!s.ofn->lpstrFile || result.size() > s.ofn->nMaxFile) {
    End(s, FALSE, FNERR_BUFFERTOOSMALL);
    return;
  }
  // Copied before the hook is asked, because CDN_FILEOK hands it this same buffer to judge the
  // choice by.
  std::copy(result.begin(), result.end(), s.ofn->lpstrFile);
  // The hook may still refuse (a nonzero answer); the dialog then stays.
  if (Notify(s, CDN_FILEOK) != 0) return;
  End(s, TRUE, 0);
}

INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // CreateDialogParamW passes the session as lParam; storing it here is what lets later messages
    // find it.
    Sessions()[dialog] = reinterpret_cast<Session*>(lParam);
    return TRUE;
  }
  Session* s = SessionOf(dialog);
  if (!s) return 0;
  switch (message) {
  case CDM_GETSPEC: return CopyOut(TextOf(dialog, IDC_OPEN_FILE_NAME), wParam, lParam);
  case CDM_GETFOLDERPATH: return CopyOut(s->folder, wParam, lParam);
  case CDM_GETFILEPATH: return CopyOut(Resolve(s->folder, TextOf(dialog, IDC_OPEN_FILE_NAME)), wParam, lParam);
  case CDM_SETCONTROLTEXT:
    SetDlgItemTextW(dialog, static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
    return 0;
  case WM_COMMAND:
    // Commands still arriving after the end must not replace the outcome.
    if (s->ended) return 0;
    if (LOWORD(wParam) == IDOK) Accept(*s);
    else if (LOWORD(wParam) == IDCANCEL) End(*s, FALSE, 0);
    return 0;
  default: return 0;
  }
}

// The child dialog hands every message to the hook; its WM_INITDIALOG
// carries the session and the hook gets the OPENFILENAMEW.
INT_PTR ChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<Session*>(lParam);
    // Both are set before the hook runs: CallHook needs the child, and the hook may send messages
    // that have to find the session.
    Sessions()[child] = s;
    s->child = child;
    return static_cast<INT_PTR>(CallHook(*s, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(s->ofn)));
  }
  Session* s = SessionOf(child);
  return s ? static_cast<INT_PTR>(CallHook(*s, message, wParam, lParam)) : 0;
}

// Moves a window by (dx, dy) and grows it by (dw, dh). GetWindowRect answers in screen coordinates
// but MoveWindow wants the parent's, hence the conversion. A control that does not exist is
// skipped.
void Offset(HWND window, int dx, int dy, int dw, int dh) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return;
  POINT p{r.left, r.top};
  ScreenToClient(GetParent(window), &p);
  MoveWindow(window, p.x + dx, p.y + dy, r.right - r.left + dw, r.bottom - r.top + dh, TRUE);
}

int Width(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r.right - r.left;
}
int Height(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r.bottom - r.top;
}

// The standard controls go where the child template's placeholder is.
void PlaceStandardControls(Session& s) {
  const HWND area = GetDlgItem(s.child, IDC_OPEN_STANDARD_AREA);
  // Without a placeholder the standard controls and both windows keep their places and sizes.
  if (!area) return;
  RECT r{};
  GetWindowRect(area, &r);
  // The placeholder's corner in the child is the shift for every standard control: at (0, 40) they
  // all move down by 40, which leaves the strip above to the child's own controls.
  POINT p{r.left, r.top};
  ScreenToClient(s.child, &p);
  for (int id : {IDC_OPEN_FOLDER_LIST, kFileNameLabel, IDC_OPEN_FILE_NAME, kFileTypeLabel, kFileTypeCombo, IDOK,
                 IDCANCEL})
    Offset(GetDlgItem(s.dialog, id), p.x, p.y, 0, 0);
  RECT d{};
  GetWindowRect(s.dialog, &d);
  // The dialog grows by the shift or to the child's size, whichever is larger: width 400 with a
  // shift of 30 and a child of 500 gives 500. The child is then stretched over the whole dialog.
  MoveWindow(s.dialog, d.left, d.top, std::max(Width(s.dialog) + p.x, Width(s.child)),
             std::max(Height(s.dialog) + p.y, Height(s.child)), TRUE);
  MoveWindow(s.child, 0, 0, Width(s.dialog), Height(s.dialog), TRUE);
}

void FillFileTypes(Session& s) {
  const HWND combo = GetDlgItem(s.dialog, kFileTypeCombo);
  // The filter is a run of label and pattern pairs ending with an empty text. Only labels enter
  // the combo box; a label with an empty pattern is still added but ends the walk.
  for (const wchar_t* f = s.ofn->lpstrFilter; f && *f;) {
    const wchar_t* pattern = f + std::wcslen(f) + 1;
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
    if (!*pattern) break;
    f = pattern + std::wcslen(pattern) + 1;
  }
  // nFilterIndex counts from 1, the combo box from 0: 2 selects entry 1, while 0 falls back to the
  // first.
  const int index = s.ofn->nFilterIndex > 0 ? static_cast<int>(s.ofn->nFilterIndex) - 1 : 0;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The dialog is searched before the child, so an id used in both means the dialog's control. The
// owner is reported because it is the window that must receive the control's WM_COMMAND.
HWND FindControl(Session& s, int id, HWND& owner) {
  if (HWND c = GetDlgItem(s.dialog, id)) {
    owner = s.dialog;
    return c;
  }
  owner = s.child;
  return s.child ? GetDlgItem(s.child, id) : nullptr;
}

// Carries out one step. A step that cannot be done, such as a missing folder, control or entry, is
// passed over without ending the dialog.
void Take(Session& s, const OpenFileStep& step) {
  switch (step.action) {
  case OpenFileStep::Action::ChangeFolder:
    if (IsFolder(step.text)) ShowFolder(s, Normal(step.text));
    break;
  case OpenFileStep::Action::TypeFileName:
    SetDlgItemTextW(s.dialog, IDC_OPEN_FILE_NAME, step.text.c_str());
    break;
  case OpenFileStep::Action::SelectFiles: {
    std::wstring text;
    if (step.files.size() == 1) text = step.files[0];
    else
      for (const std::wstring& f : step.files) text += (text.empty() ? L"\"" : L" \"") + f + L"\"";
    SetDlgItemTextW(s.dialog, IDC_OPEN_FILE_NAME, text.c_str());
    break;
  }
  case OpenFileStep::Action::Press: {
    HWND owner = nullptr;
    const HWND control = FindControl(s, step.id, owner);
    if (!control || !IsWindowVisible(control)) break;
    // Sent rather than posted, so the dialog or the hook has acted, and may have ended the
    // session, before the step returns.
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(step.id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    break;
  }
  case OpenFileStep::Action::SelectComboItem: {
    HWND owner = nullptr;
    const HWND combo = FindControl(s, step.id, owner);
    if (!combo || step.index < 0 || step.index >= SendMessageW(combo, CB_GETCOUNT, 0, 0)) break;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(step.index), 0);
    // CB_SETCURSEL does not notify the owner itself, so the change a user's pick would report is
    // sent separately.
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(step.id), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    break;
  }
  case OpenFileStep::Action::Resize: {
    // Measured before the move, since the controls are shifted by the difference. From 400 by 300
    // to 500 by 340, OK and Cancel move 100 right and 40 down, the list grows by both, and the
    // fields move down 40 and widen by 100.
    const int dw = step.width - Width(s.dialog), dh = step.height - Height(s.dialog);
    RECT d{};
    GetWindowRect(s.dialog, &d);
    MoveWindow(s.dialog, d.left, d.top, step.width, step.height, TRUE);
    // OK and Cancel keep to the lower right corner; the list and the fields
    // grow.
    for (int id : {IDOK, IDCANCEL}) Offset(GetDlgItem(s.dialog, id), dw, dh, 0, 0);
    Offset(GetDlgItem(s.dialog, IDC_OPEN_FOLDER_LIST), 0, 0, dw, dh);
    for (int id : {kFileNameLabel, kFileTypeLabel}) Offset(GetDlgItem(s.dialog, id), 0, dh, 0, 0);
    for (int id : {IDC_OPEN_FILE_NAME, kFileTypeCombo}) Offset(GetDlgItem(s.dialog, id), 0, dh, dw, 0);
    if (s.child) MoveWindow(s.child, 0, 0, step.width, step.height, TRUE);
    break;
  }
  case OpenFileStep::Action::Inspect:
    if (step.inspect) step.inspect(s.dialog, s.child);
    break;
  }
}

} // namespace

OpenFileStep OpenFileStep::ChangeFolder(std::wstring folder) {
  OpenFileStep s;
  s.action = Action::ChangeFolder;
  s.text = std::move(folder);
  return s;
}

OpenFileStep OpenFileStep::TypeFileName(std::wstring text) {
  OpenFileStep s;
  s.action = Action::TypeFileName;
  s.text = std::move(text);
  return s;
}

OpenFileStep OpenFileStep::SelectFiles(std::vector<std::wstring> names) {
  OpenFileStep s;
  s.action = Action::SelectFiles;
  s.files = std::move(names);
  return s;
}

OpenFileStep OpenFileStep::Press(int controlId) {
  OpenFileStep s;
  s.action = Action::Press;
  s.id = controlId;
  return s;
}

OpenFileStep OpenFileStep::SelectComboItem(int controlId, int index) {
  OpenFileStep s;
  s.action = Action::SelectComboItem;
  s.id = controlId;
  s.index = index;
  return s;
}

OpenFileStep OpenFileStep::Resize(int width, int height) {
  OpenFileStep s;
  s.action = Action::Resize;
  s.width = width;
  s.height = height;
  return s;
}

OpenFileStep OpenFileStep::Inspect(std::function<void(HWND dialog, HWND child)> look) {
  OpenFileStep s;
  s.action = Action::Inspect;
  s.inspect = std::move(look);
  return s;
}

void SetOpenFileDialogPolicy(OpenFileDialogPolicy policy) { Policy() = std::move(policy); }

const std::vector<OpenFileDialogRecord>& GetOpenFileDialogRecords() { return Records(); }

void ClearOpenFileDialogRecords() { Records().clear(); }

DWORD CommDlgExtendedError() { return LastError(); }

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
  // Cleared first so an error from an earlier dialog cannot show through this one.
  LastError() = 0;
  if (!ofn) {
    LastError() = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  RegisterStandardTemplate();
  Session s;
  s.ofn = ofn;
  s.initialFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
  // A missing or empty initial folder falls back to the process's current directory; the record
  // still keeps the text the caller gave.
  s.folder = IsFolder(s.initialFolder) ? Normal(s.initialFolder) : FromNativePath(std::filesystem::current_path());

  s.dialog = CreateDialogParamW(HostModule(), MAKEINTRESOURCEW(kStandardTemplateId), ofn->hwndOwner, DialogProc,
                                reinterpret_cast<LPARAM>(&s));
  if (ofn->lpstrTitle) SetWindowTextW(s.dialog, ofn->lpstrTitle);
  FillFileTypes(s);
  if (ofn->Flags & OFN_ENABLETEMPLATE) {
    // The hook hears WM_INITDIALOG inside this call, before the standard controls are moved to the
    // placeholder.
    if (!CreateDialogParamW(ofn->hInstance, ofn->lpTemplateName, s.dialog, ChildProc, reinterpret_cast<LPARAM>(&s))) {
      // A missing template skips the policy and the steps, yet the dialog is still recorded and
      // torn down below.
      s.ended = true;
      s.error = CDERR_FINDRESFAILURE;
    } else {
      PlaceStandardControls(s);
    }
  } else if (ofn->Flags & OFN_ENABLEHOOK) {
    // A hook without a template gets an empty child of its own.
    s.child = CreateWindowExW(0, L"#32770", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, s.dialog, nullptr, nullptr,
                              nullptr);
    // No ChildProc runs for this window, so its registration and its WM_INITDIALOG are done by
    // hand.
    Sessions()[s.child] = &s;
    CallHook(s, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
  }

  if (!s.ended) {
    // Gives the hook its first CDN_FOLDERCHANGE, once the child is in place and before the policy
    // looks at the dialog.
    ShowFolder(s, s.folder);
    OpenFileDialogView view;
    wchar_t title[512] = {};
    GetWindowTextW(s.dialog, title, 512);
    view.title = title;
    view.folder = s.folder;
    view.fileName = TextOf(s.dialog, IDC_OPEN_FILE_NAME);
    view.flags = ofn->Flags;
    view.hasChild = s.child != nullptr;
    const std::vector<OpenFileStep> steps = Policy() ? Policy()(view) : std::vector<OpenFileStep>{};
    for (const OpenFileStep& step : steps) {
      if (s.ended) break;
      Take(s, step);
      // Commands the hook posted during a step take effect before the next step, as they would
      // between two user actions.
      while (!s.ended && DispatchPostedMessage()) {
      }
    }
    if (!s.ended) End(s, FALSE, 0);
  }

  // Taken while the windows still exist, because the title and file name are read from them.
  OpenFileDialogRecord record;
  wchar_t title[512] = {};
  GetWindowTextW(s.dialog, title, 512);
  record.title = title;
  record.initialFolder = s.initialFolder;
  record.folder = s.folder;
  record.fileName = TextOf(s.dialog, IDC_OPEN_FILE_NAME);
  record.flags = ofn->Flags;
  record.result = s.result;
  Records().push_back(std::move(record));

  // The hook hears WM_DESTROY with the child.
  if (s.child) {
    // A template's child tells the hook itself (ChildProc); the plain one
    // has no procedure.
    if (!(s.ofn->Flags & OFN_ENABLETEMPLATE)) CallHook(s, WM_DESTROY, 0, 0);
    // The child goes first, while its handle is still registered, so ChildProc can pass WM_DESTROY
    // on to the hook.
    DestroyWindow(s.child);
  }
  DestroyWindow(s.dialog);
  // The session dies with this function, so no handle may keep pointing to it.
  for (auto it = Sessions().begin(); it != Sessions().end();)
    it = it->second == &s ? Sessions().erase(it) : std::next(it);
  // Stored last, after the hook's final messages; a cancel leaves 0.
  LastError() = s.error;
  return s.result;
}
