#include "WinUser.h"

#include "DialogResource.h"
#include "UIService.h"

#include <map>
#include <string>

namespace {

// Headless screen: the main window fills it.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

struct Window {
  HWND parent = nullptr;
  int controlId = 0;
  std::wstring text;
  int x = 0, y = 0, width = 0, height = 0; // pixels
  // Dialogs only.
  bool isDialog = false;
  bool ended = false;
  INT_PTR result = 0;
  std::size_t record = 0;
  std::map<int, HWND> controls;
};

struct Windows {
  std::map<UINT_PTR, Window> byId;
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
  const int answer = UIService::Get().AnswerMessageBox(r);
  r.result = answer;
  UIService::Get().AddRecord(std::move(r));
  return answer;
}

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
    const HWND handle = Create(std::move(control));
    Find(dialog)->controls[c.id] = handle;
  }

  auto ended = [&] { return Find(dialog)->ended; };
  if (proc) proc(dialog, WM_INITDIALOG, 0, init);
  UpdateRecord(dialog);
  if (!ended()) {
    const UIRecord* shown = ui.RecordAt(Find(dialog)->record);
    const std::vector<int> presses = shown ? ui.AnswerDialog(*shown) : std::vector<int>{};
    for (int id : presses) {
      if (ended() || !proc) break;
      proc(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
           reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
  }
  if (!ended() && proc) proc(dialog, WM_CLOSE, 0, 0);
  if (!ended()) EndDialog(dialog, IDCANCEL);

  Window& d = *Find(dialog);
  const INT_PTR result = d.result;
  if (UIRecord* r = ui.RecordAt(d.record)) r->result = result;
  auto& byId = TheWindows().byId;
  for (const auto& [id, handle] : d.controls) byId.erase(IdOf(handle));
  byId.erase(IdOf(dialog));
  return result;
}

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

BOOL CenterWindow(HWND window, HWND parent) {
  Window* w = Find(window);
  const Window* p = Find(parent ? parent : UIService::Get().GetMainWindow());
  if (!w || !p) return FALSE;
  w->x = p->x + (p->width - w->width) / 2;
  w->y = p->y + (p->height - w->height) / 2;
  if (w->isDialog)
    if (UIRecord* r = UIService::Get().RecordAt(w->record)) r->centred = true;
  return TRUE;
}
