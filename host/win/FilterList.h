// FilterList: the filter text of the open-file dialog, built pair by pair
// (a description, then its pattern), each entry ending with a zero and the
// whole with a second zero, as the dialog reads it.
#pragma once

#include "core/HostTypes.h"

#include <string>

class FilterList {
public:
  // Appends one entry (a description or a pattern).
  void Append(const MCHAR* text) {
    text_ += text ? text : L"";
    text_ += L'\0';
  }
  // The one-based index of the filter the dialog selects first.
  void SetFilterIndex(int index) { index_ = index; }
  int GetFilterIndex() const { return index_; }
  // The entries with the closing zero; valid until the list changes.
  operator const MCHAR*() {
    withEnd_ = text_ + L'\0';
    return withEnd_.c_str();
  }

private:
  std::wstring text_;
  std::wstring withEnd_;
  int index_ = 1;
};
