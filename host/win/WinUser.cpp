/*
 * Simulates windows, dialogs and combo boxes in memory. A window is an entry in one map keyed by a
 * number, and its HWND is that number cast to a pointer, so the functions look handles up through
 * Find. A modal dialog is built, initialised, pressed as the UI service's policy says and erased
 * within one call, while modeless dialogs and plain windows stay until DestroyWindow. Posted
 * messages wait in a queue until DispatchPostedMessage hands them on one at a time.
 */
#include "WinUser.h"

#include "DialogResource.h"
#include "UIService.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Headless screen: the main window fills it.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// One type serves the main window, dialogs, controls and plain windows. Position is in screen
// pixels for a top-level window and relative to the parent for others.
struct Window {
  HWND parent = nullptr;
  int controlId = 0;
  std::wstring text;
  int x = 0, y = 0, width = 0, height = 0; // pixels
  // Dialogs only.
  bool isDialog = false;
  bool ended = false;
  INT_PTR result = 0;
  // Index into the UI service's records, read only for dialogs: the controls of a modal dialog
  // keep the 0, which is not a record of theirs.
  std::size_t record = 0;
  std::map<int, HWND> controls;
  // Windows beyond modal dialogs (the second half of WinUser.h).
  std::wstring className;
  DLGPROC proc = nullptr;
  bool topLevel = false;
  bool modeless = false;
  bool visible = true;
  // Combo boxes: the list and the selected entry.
  std::vector<std::wstring> items;
  int curSel = -1;
  // Dialog controls: what the resource made.
  ControlResource::Kind kind = ControlResource::Kind::Static;
  // Check boxes: automatic ones flip when pressed.
  bool autoCheck = false;
  bool checked = false;
};

struct Windows {
  std::map<UINT_PTR, Window> byId;
  // Id 1 is the main window, the same number UIService::GetMainWindow answers. Ids only count up,
  // so the handle of a destroyed window does not come to name a newer one.
  UINT_PTR next = 2;

  Windows() {
    Window main;
    main.text = L"kvhost";
    main.width = kScreenWidth;
    main.height = kScreenHeight;
    byId[1] = main;
  }
};

Windows& TheWindows() {
  static Windows windows;
  return windows;
}

UINT_PTR IdOf(HWND h) { return reinterpret_cast<UINT_PTR>(h); }
HWND HandleOf(UINT_PTR id) { return reinterpret_cast<HWND>(id); }

// The pointer stays good while other windows are added or erased, since map entries do not move,
// but not once this window itself is erased. Look it up again after calling a dialog procedure.
Window* Find(HWND h) {
  auto& byId = TheWindows().byId;
  auto it = byId.find(IdOf(h));
  return it == byId.end() ? nullptr : &it->second;
}

HWND Create(Window w) {
  auto& ws = TheWindows();
  const UINT_PTR id = ws.next++;
  ws.byId[id] = std::move(w);
  return HandleOf(id);
}

// Dialog units to pixels for the 8-point dialog font (4 x 8 units per
// average character of 6 x 13 pixels).
int DluX(int units) { return units * 6 / 4; }
// Integer division drops the fraction: 7 units give 91 / 8 = 11 pixels.
int DluY(int units) { return units * 13 / 8; }

Window* FindControl(HWND dialog, int id) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  auto it = d->controls.find(id);
  return it == d->controls.end() ? nullptr : Find(it->second);
}

std::map<int, std::wstring> ControlTexts(const Window& dialog) {
  std::map<int, std::wstring> texts;
  for (const auto& [id, handle] : dialog.controls)
    if (const Window* c = Find(handle)) texts[id] = c->text;
  return texts;
}

// Copies what the dialog shows now into its record.
void UpdateRecord(HWND dialog) {
  Window* d = Find(dialog);
  if (!d) return;
  if (UIRecord* r = UIService::Get().RecordAt(d->record)) {
    r->controlTexts = ControlTexts(*d);
    r->caption = d->text;
    // A record is filled after WM_INITDIALOG and again when the dialog ends, so without clearing,
    // the second pass would list the controls twice.
    r->hiddenControls.clear();
    r->checkedControls.clear();
    r->controlOrder.clear();
    r->pushButtons.clear();
    // Handles are handed out in the order the controls were made.
    std::vector<std::pair<UINT_PTR, int>> made;
    for (const auto& [id, handle] : d->controls) made.emplace_back(IdOf(handle), id);
    // The controls map is ordered by control id, so sorting by handle restores the order of
    // making: id 5 made as handle 10 and id 3 as handle 11 are listed as 5, 3.
    std::sort(made.begin(), made.end());
    for (const auto& [handle, id] : made)
      if (const Window* c = Find(HandleOf(handle))) {
        r->controlOrder.push_back(id);
        if (!c->visible) r->hiddenControls.push_back(id);
        if (c->checked) r->checkedControls.push_back(id);
        const bool push = c->kind == ControlResource::Kind::Button || c->kind == ControlResource::Kind::DefButton;
        // A hidden push button is left out here and appears among the hidden controls, yet a
        // hidden default button is still named as the default below.
        if (push && c->visible) r->pushButtons.push_back(id);
        if (c->kind == ControlResource::Kind::DefButton) r->defaultButton = id;
      }
  }
}

} // namespace

BOOL MessageBeep(UINT type) {
  UIRecord r;
  r.kind = UIRecord::Kind::Beep;
  r.type = type;
  UIService::Get().AddRecord(std::move(r));
  return TRUE;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  UIRecord r;
  r.kind = UIRecord::Kind::MessageBox;
  r.owner = owner;
  r.text = text ? text : L"";
  r.caption = caption ? caption : L"Error";
  r.type = type;
  // The policy is asked before the box joins the record list, so a listed box already carries its
  // result.
  const int answer = UIService::Get().AnswerMessageBox(r);
  r.result = answer;
  UIService::Get().AddRecord(std::move(r));
  return answer;
}

// Runs the whole life of a modal dialog before returning. The result is the one given to
// EndDialog, or -1, before any window is made, when the template is not an integer resource or is
// not found.
INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM init) {
  if (!IS_INTRESOURCE(templateName)) return -1;
  const int resourceId = static_cast<int>(reinterpret_cast<UINT_PTR>(templateName));
  const DialogResource* res = FindDialogResource(module, resourceId);
  if (!res) return -1;

  UIService& ui = UIService::Get();
  UIRecord record;
  record.kind = UIRecord::Kind::Dialog;
  record.resourceId = resourceId;
  record.caption = res->caption;
  record.owner = parent;
  Window dialogWindow;
  dialogWindow.isDialog = true;
  dialogWindow.parent = parent;
  dialogWindow.text = res->caption;
  dialogWindow.width = DluX(res->width);
  dialogWindow.height = DluY(res->height);
  dialogWindow.record = ui.AddRecord(std::move(record));
  dialogWindow.proc = proc;
  dialogWindow.className = L"#32770";
  const HWND dialog = Create(std::move(dialogWindow));
  for (const ControlResource& c : res->controls) {
    Window control;
    control.parent = dialog;
    control.controlId = c.id;
    control.text = c.text;
    control.x = DluX(c.x);
    control.y = DluY(c.y);
    control.width = DluX(c.width);
    control.height = DluY(c.height);
    control.kind = c.kind;
    control.autoCheck = c.kind == ControlResource::Kind::CheckBox;
    const HWND handle = Create(std::move(control));
    Find(dialog)->controls[c.id] = handle;
  }

  // Asked again after the procedure has run, since it may call EndDialog at any point. The lookup
  // needs no null check because DestroyWindow refuses modal dialogs, which keeps the entry in the
  // map until the erase below.
  auto ended = [&] { return Find(dialog)->ended; };
  if (proc) proc(dialog, WM_INITDIALOG, 0, init);
  UpdateRecord(dialog);
  if (!ended()) {
    const UIRecord* shown = ui.RecordAt(Find(dialog)->record);
    // The record is gone if the procedure cleared the records during WM_INITDIALOG; then nothing
    // is pressed and the dialog goes on to WM_CLOSE.
    const std::vector<int> presses = shown ? ui.AnswerDialog(*shown) : std::vector<int>{};
    for (int id : presses) {
      if (ended() || !proc) break;
      // The check flips before WM_COMMAND is sent, so a procedure that asks IsDlgButtonChecked
      // reads the new state.
      if (Window* pressed = FindControl(dialog, id); pressed && pressed->autoCheck) pressed->checked = !pressed->checked;
      proc(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
           reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
  }
  if (!ended() && proc) proc(dialog, WM_CLOSE, 0, 0);
  // A dialog without a procedure skips the presses and WM_CLOSE and ends here.
  if (!ended()) EndDialog(dialog, IDCANCEL);

  Window& d = *Find(dialog);
  // Copied out because erasing the dialog's entry below destroys d.
  const INT_PTR result = d.result;
  if (UIRecord* r = ui.RecordAt(d.record)) r->result = result;
  auto& byId = TheWindows().byId;
  // The controls go first, since this loop walks a map that lives inside the dialog's own entry.
  for (const auto& [id, handle] : d.controls) byId.erase(IdOf(handle));
  byId.erase(IdOf(dialog));
  return result;
}

// Only marks the dialog as ended; a modal one is erased by DialogBoxParamW once the procedure has
// returned. The record is refreshed here while the controls still exist. A second call answers
// FALSE and leaves the first result in place.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* d = Find(dialog);
  if (!d || !d->isDialog || d->ended) return FALSE;
  UpdateRecord(dialog);
  d->ended = true;
  d->result = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  auto it = d->controls.find(id);
  return it == d->controls.end() ? nullptr : it->second;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  Window* c = FindControl(dialog, id);
  if (!c) return FALSE;
  c->text = text ? text : L"";
  return TRUE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int max) {
  Window* c = FindControl(dialog, id);
  if (!c || !buffer || max <= 0) return 0;
  // max counts the terminator: with max 4 and the text "Hello", n is min(5, 3) = 3 and the buffer
  // gets "Hel" and a null.
  const std::size_t n = std::min(c->text.size(), static_cast<std::size_t>(max - 1));
  c->text.copy(buffer, n);
  buffer[n] = L'\0';
  return static_cast<UINT>(n);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  Window* w = Find(window);
  if (!w) return FALSE;
  w->text = text ? text : L"";
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const Window* c = FindControl(dialog, id);
  return c && c->checked ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  Window* c = FindControl(dialog, id);
  if (!c) return FALSE;
  // Any value other than BST_CHECKED clears the box.
  c->checked = check == BST_CHECKED;
  return TRUE;
}

BOOL CenterWindow(HWND window, HWND parent) {
  Window* w = Find(window);
  const Window* p = Find(parent ? parent : UIService::Get().GetMainWindow());
  if (!w || !p) return FALSE;
  // Half the difference in size is added to the parent's origin: a dialog 300 pixels wide over the
  // 1920 pixel main window at 0 lands at 1620 / 2 = 810. A window wider than its parent gets a
  // negative offset.
  w->x = p->x + (p->width - w->width) / 2;
  w->y = p->y + (p->height - w->height) / 2;
  if (w->isDialog)
    if (UIRecord* r = UIService::Get().RecordAt(w->record)) r->centred = true;
  return TRUE;
}

// ---- Windows beyond modal dialogs ----

namespace {

// Windows made here have no UI record.
constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

HWND& ActiveWindowSlot() {
  static HWND active = nullptr;
  return active;
}

struct PostedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::deque<PostedMessage>& PostedMessages() {
  static std::deque<PostedMessage> queue;
  return queue;
}

bool IsMainWindow(HWND h) { return IdOf(h) == 1; }

// Modal dialogs are recognised by isDialog, since DialogBoxParamW leaves topLevel unset; a
// modeless dialog follows the WS_CHILD style of its template.
bool IsTopLevel(HWND h, const Window& w) { return IsMainWindow(h) || w.topLevel || (w.isDialog && !w.modeless); }

// Adds up offsets along the parents and stops at the first top-level window: a control at 10, 20
// in a dialog at 100, 50 gives 110, 70. An unknown or null parent adds nothing.
POINT ScreenOrigin(HWND h) {
  const Window* w = Find(h);
  if (!w) return POINT{0, 0};
  POINT p{w->x, w->y};
  if (!IsTopLevel(h, *w)) {
    const POINT o = ScreenOrigin(w->parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

const wchar_t* ControlClass(ControlResource::Kind kind) {
  switch (kind) {
  case ControlResource::Kind::Static: return L"Static";
  case ControlResource::Kind::Edit: return L"Edit";
  case ControlResource::Kind::ComboBox: return L"ComboBox";
  case ControlResource::Kind::Custom: return L"Custom";
  default: return L"Button";
  }
}

LRESULT ComboMessage(Window& combo, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto count = static_cast<int>(combo.items.size());
  const auto index = static_cast<int>(wParam);
  switch (message) {
  case CB_ADDSTRING:
    combo.items.emplace_back(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
    // count was taken before the append, so it is the index of the new entry: the third string
    // answers 2.
    return count;
  case CB_RESETCONTENT:
    combo.items.clear();
    combo.curSel = -1;
    return 0;
  case CB_GETCOUNT: return count;
  case CB_GETCURSEL: return combo.curSel;
  case CB_SETCURSEL:
    // An index outside the list, -1 included, clears the selection and answers CB_ERR.
    combo.curSel = index >= 0 && index < count ? index : -1;
    return combo.curSel < 0 ? CB_ERR : combo.curSel;
  case CB_GETLBTEXTLEN:
    return index >= 0 && index < count ? static_cast<LRESULT>(combo.items[static_cast<std::size_t>(index)].size())
                                       : CB_ERR;
  case CB_GETLBTEXT: {
    if (index < 0 || index >= count || !lParam) return CB_ERR;
    const std::wstring& item = combo.items[static_cast<std::size_t>(index)];
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    // The message carries no buffer size, so the caller must provide room for the length
    // CB_GETLBTEXTLEN answers plus the terminator.
    item.copy(buffer, item.size());
    buffer[item.size()] = L'\0';
    return static_cast<LRESULT>(item.size());
  }
  default: return 0;
  }
}

// Removes a window together with the links to it in its parent's controls and the active slot.
// Links are matched by handle because a newer control with the same id may have taken the slot.
// Children are not touched; DestroyWindow deals with them beforehand.
void ForgetWindow(HWND h) {
  Window* w = Find(h);
  if (!w) return;
  if (Window* parent = Find(w->parent))
    for (auto it = parent->controls.begin(); it != parent->controls.end();)
      it = it->second == h ? parent->controls.erase(it) : std::next(it);
  if (ActiveWindowSlot() == h) ActiveWindowSlot() = nullptr;
  TheWindows().byId.erase(IdOf(h));
}

} // namespace

HWND CreateWindowExW(DWORD /*exStyle*/, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE /*instance*/, void* /*param*/) {
  const bool child = (style & WS_CHILD) != 0;
  // A child needs a living parent, which its position is relative to and whose control map may
  // list it.
  if (child && !Find(parent)) return nullptr;
  Window w;
  w.className = className ? className : L"";
  w.text = windowName ? windowName : L"";
  w.x = x;
  w.y = y;
  w.width = width;
  w.height = height;
  w.parent = parent;
  w.topLevel = !child;
  w.visible = (style & WS_VISIBLE) != 0;
  w.record = kNoRecord;
  // For a child window the menu argument carries the control id, as in Win32.
  if (child) w.controlId = static_cast<int>(reinterpret_cast<UINT_PTR>(menu));
  const int id = w.controlId;
  const HWND h = Create(std::move(w));
  // A child with id 0 is not listed, so GetDlgItem does not find it, but it is still destroyed
  // with its parent, which DestroyWindow matches by parent handle.
  if (child && id != 0) Find(parent)->controls[id] = h;
  if (!child && (style & WS_VISIBLE)) ActiveWindowSlot() = h;
  return h;
}

// Builds the dialog from its resource as DialogBoxParamW does, but returns while it is still open,
// adds no UI record and asks no policy. Later input comes from PressDlgButton, SendMessageW or
// posted messages, and DestroyWindow removes it.
HWND CreateDialogParamW(HINSTANCE module, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM init) {
  if (!IS_INTRESOURCE(templateName)) return nullptr;
  const int resourceId = static_cast<int>(reinterpret_cast<UINT_PTR>(templateName));
  const DialogResource* res = FindDialogResource(module, resourceId);
  if (!res) return nullptr;
  const bool child = (res->style & WS_CHILD) != 0;
  if (child && !Find(parent)) return nullptr;

  Window d;
  d.isDialog = true;
  d.modeless = true;
  d.proc = proc;
  d.parent = parent;
  d.className = L"#32770";
  d.text = res->caption;
  d.width = DluX(res->width);
  d.height = DluY(res->height);
  d.topLevel = !child;
  d.visible = (res->style & WS_VISIBLE) != 0;
  d.record = kNoRecord;
  const HWND dialog = Create(std::move(d));
  for (const ControlResource& c : res->controls) {
    Window control;
    control.parent = dialog;
    control.controlId = c.id;
    // SendMessageW recognises a combo box by this class name; without it the control would answer
    // 0 to the CB_ messages.
    control.className = ControlClass(c.kind);
    control.text = c.text;
    control.x = DluX(c.x);
    control.y = DluY(c.y);
    control.width = DluX(c.width);
    control.height = DluY(c.height);
    control.record = kNoRecord;
    control.kind = c.kind;
    control.autoCheck = c.kind == ControlResource::Kind::CheckBox;
    const HWND handle = Create(std::move(control));
    Find(dialog)->controls[c.id] = handle;
  }
  if (!child && Find(dialog)->visible) ActiveWindowSlot() = dialog;
  if (proc) proc(dialog, WM_INITDIALOG, 0, init);
  // The procedure may destroy the dialog during WM_INITDIALOG, and then the caller gets null
  // rather than a dead handle.
  return Find(dialog) ? dialog : nullptr;
}

BOOL DestroyWindow(HWND window) {
  Window* w = Find(window);
  // Modal dialogs are refused because DialogBoxParamW is still running them and erases them
  // itself.
  if (!w || IsMainWindow(window) || (w->isDialog && !w->modeless)) return FALSE;
  // Children and owned windows go first, as the windowing system does.
  std::vector<HWND> dependents;
  for (const auto& [id, other] : TheWindows().byId)
    if (other.parent == window) dependents.push_back(HandleOf(id));
  // The handles were gathered first because destroying a window changes the map. One that an
  // earlier procedure call already removed fails here and is not found below either, so it is
  // passed over.
  for (HWND d : dependents) {
    if (DestroyWindow(d)) continue;
    if (Window* left = Find(d)) left->parent = nullptr; // a running modal dialog keeps going, ownerless
  }
  // Looked up anew here and after WM_DESTROY, since procedures called on the way may have
  // destroyed this window too; that counts as success.
  w = Find(window);
  if (w && w->proc) w->proc(window, WM_DESTROY, 0, 0);
  w = Find(window);
  if (!w) return TRUE;
  const HWND owner = w->parent;
  // Must be read before ForgetWindow, which empties the active slot. Activation then passes to a
  // top-level owner; otherwise GetActiveWindow falls back to the main window.
  const bool wasActive = ActiveWindowSlot() == window;
  ForgetWindow(window);
  if (wasActive) {
    const Window* o = Find(owner);
    if (o && IsTopLevel(owner, *o)) ActiveWindowSlot() = owner;
  }
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

// A null class or title matches any window. The map runs in order of creation, so the oldest match
// wins, and two nulls answer the main window.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  for (const auto& [id, w] : TheWindows().byId) {
    const HWND h = HandleOf(id);
    if (!IsTopLevel(h, w)) continue;
    if (className && w.className != className) continue;
    if (windowName && w.text != windowName) continue;
    return h;
  }
  return nullptr;
}

HWND GetActiveWindow() {
  const HWND active = ActiveWindowSlot();
  return active && Find(active) ? active : UIService::Get().GetMainWindow();
}

// Answers the window that was active before. A child or unknown window changes nothing and answers
// null.
HWND SetActiveWindow(HWND window) {
  const Window* w = Find(window);
  if (!w || !IsTopLevel(window, *w)) return nullptr;
  const HWND before = GetActiveWindow();
  ActiveWindowSlot() = window;
  return before;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int max) {
  const Window* w = Find(window);
  if (!w || !buffer || max <= 0) return 0;
  const std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(max - 1));
  w->text.copy(buffer, n);
  buffer[n] = L'\0';
  return static_cast<int>(n);
}

HWND GetParent(HWND window) {
  const Window* w = Find(window);
  return w ? w->parent : nullptr;
}

int GetDlgCtrlID(HWND window) {
  const Window* w = Find(window);
  return w ? w->controlId : 0;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const Window* w = Find(window);
  if (!w || !rect) return FALSE;
  const POINT o = ScreenOrigin(window);
  *rect = RECT{o.x, o.y, o.x + w->width, o.y + w->height};
  return TRUE;
}

// A null window stands for the screen. Points move by the difference of the two origins: 5, 5 in a
// window at 100, 50 becomes 105, 55 on the screen. The answer is only 1 or 0, and 0 leaves the
// points alone.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  if ((from && !Find(from)) || (to && !Find(to))) return 0;
  const POINT a = from ? ScreenOrigin(from) : POINT{0, 0};
  const POINT b = to ? ScreenOrigin(to) : POINT{0, 0};
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += a.x - b.x;
    points[i].y += a.y - b.y;
  }
  return 1;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  if (!point) return FALSE;
  // No border or caption is modelled, so the client area starts at the window's own origin.
  return MapWindowPoints(nullptr, window, point, 1) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
  Window* w = Find(window);
  if (!w) return FALSE;
  // Compared before the new size is stored, so that a plain move sends no WM_SIZE.
  const bool resized = w->width != width || w->height != height;
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  if (resized && w->isDialog && w->proc)
    w->proc(window, WM_SIZE, 0, static_cast<LPARAM>(MAKEWPARAM(static_cast<WORD>(width), static_cast<WORD>(height))));
  return TRUE;
}

// Any command but SW_HIDE shows the window. The answer is whether it was visible before, not
// whether the call worked.
BOOL ShowWindow(HWND window, int command) {
  Window* w = Find(window);
  if (!w) return FALSE;
  const bool wasVisible = w->visible;
  w->visible = command != SW_HIDE;
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  // Climbs to the top-level window, and one hidden window on the way hides all below it. A child
  // left without a parent counts as hidden.
  for (HWND h = window;;) {
    const Window* w = Find(h);
    if (!w || !w->visible) return FALSE;
    if (IsTopLevel(h, *w)) return TRUE;
    h = w->parent;
  }
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(window);
  if (!w) return 0;
  // Combo boxes come first because they have no procedure of their own; only dialogs are given
  // one.
  if (w->className == L"ComboBox") return ComboMessage(*w, message, wParam, lParam);
  if (w->proc) return w->proc(window, message, wParam, lParam);
  return 0;
}

// Presses a control of an open dialog the way DialogBoxParamW does for the policy, check box flip
// before the command included, but refuses a missing or hidden control.
BOOL PressDlgButton(HWND dialog, int id) {
  Window* pressed = FindControl(dialog, id);
  if (!pressed || !pressed->visible) return FALSE;
  if (pressed->autoCheck) pressed->checked = !pressed->checked;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  return TRUE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Find(window)) return FALSE;
  PostedMessages().push_back(PostedMessage{window, message, wParam, lParam});
  return TRUE;
}

bool DispatchPostedMessage() {
  auto& queue = PostedMessages();
  if (queue.empty()) return false;
  // Copied and taken off the queue before it is sent, so a handler may post or dispatch further
  // messages without meeting this one again.
  const PostedMessage m = queue.front();
  queue.pop_front();
  // The window may have been destroyed since posting. Its message is dropped but still counts as
  // dispatched, so a loop that runs until false empties the queue.
  if (Find(m.window)) SendMessageW(m.window, m.message, m.wParam, m.lParam);
  return true;
}
