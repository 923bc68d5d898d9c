// Wide strings of the host. Formatting follows the host's wide conventions on
// every platform: in a format text, %s takes a wide string and %c a wide
// character; %hs and %S take narrow ones. See FormatWide.
#pragma once

#include "HostTypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

// Formats like the host's wide printf, whatever the C library's own rule for
// %s in wide formats is.
std::wstring FormatWide(const wchar_t* format, ...);
std::wstring FormatWideV(const wchar_t* format, va_list args);

class WStr {
public:
  WStr() = default;
  WStr(const wchar_t* s) : s_(s ? s : L"") {}
  WStr(std::wstring s) : s_(std::move(s)) {}
  WStr(std::wstring_view s) : s_(s) {}
  // In place: a class name asked for into the same string, as a save does
  // for every object, reuses its buffer.
  WStr& operator=(const wchar_t* s) {
    s_ = s ? s : L"";
    return *this;
  }

  const wchar_t* data() const { return s_.c_str(); }
  operator const wchar_t*() const { return s_.c_str(); }
  const std::wstring& str() const { return s_; }
  std::wstring& str() { return s_; }

  int Length() const { return static_cast<int>(s_.size()); }
  int length() const { return Length(); }
  bool isNull() const { return s_.empty(); }
  void Resize(int n) { s_.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }

  // First and last position of a character, -1 when absent.
  int first(wchar_t c) const;
  int last(wchar_t c) const;
  WStr Substr(int start, int count) const;

  // Replaces the text with the formatted one (the host's %s rules).
  void printf(const wchar_t* format, ...);
  // Appends the formatted text.
  void AppendFormat(const wchar_t* format, ...);

  WStr& Append(const wchar_t* s) { s_ += s ? s : L""; return *this; }
  WStr& operator+=(const WStr& o) { s_ += o.s_; return *this; }
  WStr& operator+=(const wchar_t* s) { return Append(s); }
  WStr& operator+=(wchar_t c) { s_ += c; return *this; }
  friend WStr operator+(WStr a, const WStr& b) { a += b; return a; }

  wchar_t& operator[](int i) { return s_[static_cast<std::size_t>(i)]; }
  wchar_t operator[](int i) const { return s_[static_cast<std::size_t>(i)]; }

  bool operator==(const WStr& o) const { return s_ == o.s_; }
  bool operator==(const wchar_t* o) const { return s_ == (o ? o : L""); }
  bool operator<(const WStr& o) const { return s_ < o.s_; }

  std::string ToUTF8() const;
  static WStr FromUTF8(std::string_view utf8);

private:
  std::wstring s_;
};

using MSTR = WStr;
using TSTR = WStr;
