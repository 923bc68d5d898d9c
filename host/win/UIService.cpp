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

UIRecord* UIService::RecordAt(std::size_t index) { return index < records_.size() ? &records_[index] : nullptr; }

int UIService::AnswerMessageBox(const UIRecord& box) const {
  return boxPolicy_ ? boxPolicy_(box) : DefaultButton(box);
}

int UIService::DefaultButton(const UIRecord& box) {
  std::vector<int> buttons;
  switch (box.type & MB_TYPEMASK) {
  case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; break;
  case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
  case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; break;
  case MB_YESNO: buttons = {IDYES, IDNO}; break;
  case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; break;
  default: buttons = {IDOK}; break;
  }
  std::size_t which = (box.type & MB_DEFBUTTON3) ? 2 : (box.type & MB_DEFBUTTON2) ? 1 : 0;
  return buttons[which < buttons.size() ? which : 0];
}

std::vector<int> UIService::AnswerDialog(const UIRecord& dialog) const {
  return dialogPolicy_ ? dialogPolicy_(dialog) : std::vector<int>{};
}
