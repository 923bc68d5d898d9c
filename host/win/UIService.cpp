/*
 * Holds the answering policies and the list of UI records for the windowing calls, which add a
 * record, ask here for the answer and reach the record again by its index.
 */
#include "UIService.h"

#include "WinUser.h"

UIService& UIService::Get() {
  static UIService service;
  return service;
}

// The main window is the first window id of the windowing layer.
HWND UIService::GetMainWindow() const { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(1)); }

void UIService::ResetPolicies() {
  boxPolicy_ = nullptr;
  dialogPolicy_ = nullptr;
}

std::size_t UIService::AddRecord(UIRecord record) {
  records_.push_back(std::move(record));
  return records_.size() - 1;
}

// The pointer goes stale when a record is added or the list is cleared, so callers keep the index
// instead.
UIRecord* UIService::RecordAt(std::size_t index) { return index < records_.size() ? &records_[index] : nullptr; }

int UIService::AnswerMessageBox(const UIRecord& box) const {
  return boxPolicy_ ? boxPolicy_(box) : DefaultButton(box);
}

std::vector<int> UIService::Buttons(const UIRecord& box) {
  switch (box.type & MB_TYPEMASK) {
  case MB_OKCANCEL: return {IDOK, IDCANCEL};
  case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
  case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
  case MB_YESNO: return {IDYES, IDNO};
  case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
  default: return {IDOK};
  }
}

int UIService::DefaultButton(const UIRecord& box) {
  const std::vector<int> buttons = Buttons(box);
  // A default button the box lacks falls back to the first: MB_YESNO with MB_DEFBUTTON3 gives 2,
  // past its two buttons, so IDYES.
  std::size_t which = (box.type & MB_DEFBUTTON3) ? 2 : (box.type & MB_DEFBUTTON2) ? 1 : 0;
  return buttons[which < buttons.size() ? which : 0];
}

std::vector<int> UIService::AnswerDialog(const UIRecord& dialog) const {
  return dialogPolicy_ ? dialogPolicy_(dialog) : std::vector<int>{};
}
