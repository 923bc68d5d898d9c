/*
 * Formats wide text, moves strings into larger storage and converts them to and from UTF-8. A
 * format is rewritten to the C library's conventions, then printed into a buffer that is enlarged
 * when the text does not fit; printf and AppendFormat store the result. The functions that make a
 * block allocate and fill it first, then call FreeBlock and overwrite rep_, so a failed allocation
 * leaves the string as it was. FreeBlock releases only an owned block, which lets in-place and
 * static texts take the same path.
 */
#include "WStr.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// Rewrites a host-style wide format into the C library's: plain %s and %c
// become %ls and %lc, %S becomes %hs (glibc reads %hs as narrow).
std::wstring TranslateFormat(const wchar_t* format) {
  std::wstring out;
  for (const wchar_t* p = format; *p; ++p) {
    out += *p;
    if (*p != L'%') continue;
    ++p;
    // The pair %% is copied whole, so its second sign does not start another conversion.
    if (*p == L'%') { out += *p; continue; }
    bool sized = false;
    while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out += *p++;
    // An explicit size keeps its s or c unchanged: "%-8s %hs %S" becomes "%-8ls %hs %hs".
    while (*p && std::wcschr(L"hlLqjzt", *p)) { out += *p++; sized = true; }
    // A format ending inside a conversion stops here, before the loop's ++p could step over the
    // terminator.
    if (!*p) break;
    if (*p == L's' && !sized) out += L"ls";
    else if (*p == L'c' && !sized) out += L"lc";
    else if (*p == L'S') out += L"hs";
    else if (*p == L'C') out += L"hc";
    else out += *p;
  }
  return out;
}

} // namespace

std::wstring FormatWideV(const wchar_t* format, va_list args) {
  if (!format) return {};
  const std::wstring fmt = TranslateFormat(format);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // vswprintf uses up the list it is given, so each attempt needs its own copy of args.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(buffer.data(), buffer.size(), fmt.c_str(), copy);
    va_end(copy);
    if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) return std::wstring(buffer.data(), n);
    if (buffer.size() > (1u << 26)) return std::wstring(buffer.data());
    // A negative result does not tell the size needed, so the buffer goes from 256 to 1024, 4096
    // and so on.
    buffer.resize(buffer.size() * 4);
  }
}

std::wstring FormatWide(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring s = FormatWideV(format, args);
  va_end(args);
  return s;
}

void WStr::Grow(std::size_t n) {
  const std::size_t size = Size();
  const std::size_t capacity = std::max(n, 2 * Capacity());
  auto* chars = new wchar_t[capacity + 1];
  // The extra character is the terminator.
  std::wmemcpy(chars, data(), size + 1);
  FreeBlock();
  rep_.heap = Heap{chars, size, capacity, 0, kHeapMark};
}

WStr& WStr::AssignToBlock(const wchar_t* s, std::size_t n) {
  // The old block goes only after the copy: s may lie in it.
  auto* chars = new wchar_t[n + 1];
  std::wmemcpy(chars, s, n);
  chars[n] = L'\0';
  FreeBlock();
  rep_.heap = Heap{chars, n, n, 0, kHeapMark};
  return *this;
}

wchar_t* WStr::OverwriteBlock(std::size_t n) {
  auto* chars = new wchar_t[n + 1];
  chars[n] = L'\0';
  FreeBlock();
  rep_.heap = Heap{chars, n, n, 0, kHeapMark};
  return chars;
}

WStr& WStr::AppendToBlock(const wchar_t* s, std::size_t n) {
  const std::size_t size = Size();
  // One character added to a full in-place string gives max(8, 14) = 14; the next overflow gives
  // at least 28.
  const std::size_t capacity = std::max(size + n, 2 * Capacity());
  auto* chars = new wchar_t[capacity + 1];
  std::wmemcpy(chars, data(), size);
  // s may point into the old text, which stays valid until FreeBlock below.
  std::wmemcpy(chars + size, s, n);
  chars[size + n] = L'\0';
  FreeBlock();
  rep_.heap = Heap{chars, size + n, capacity, 0, kHeapMark};
  return *this;
}

void WStr::Resize(int count) {
  const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
  const std::size_t size = Size();
  if (n > Capacity()) Grow(n);
  // Added characters are nulls that count towards the length.
  if (n > size) std::wmemset(Chars() + size, L'\0', n - size);
  SetSize(n);
}

void WStr::printf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // The text is complete before the string changes, so an argument may point at this string's own
  // characters.
  const std::wstring text = FormatWideV(format, args);
  va_end(args);
  Assign(text.data(), text.size());
}

void WStr::AppendFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring text = FormatWideV(format, args);
  va_end(args);
  Append(text.data(), text.size());
}

int WStr::first(wchar_t c) const {
  const auto i = View().find(c);
  return i == std::wstring_view::npos ? -1 : static_cast<int>(i);
}

int WStr::last(wchar_t c) const {
  const auto i = View().rfind(c);
  return i == std::wstring_view::npos ? -1 : static_cast<int>(i);
}

WStr WStr::Substr(int start, int count) const {
  if (start < 0 || start >= Length() || count <= 0) return WStr();
  // A count past the end is cut: from "abcde", start 3 and count 10 give "de".
  return WStr(View().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

std::string WStr::ToUTF8() const {
  std::string out;
  for (wchar_t wc : View()) {
    auto c = static_cast<std::uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

WStr WStr::FromUTF8(std::string_view in) {
  std::wstring out;
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A byte that cannot lead, or a sequence cut off by the end of the input, gives one U+FFFD.
    if (extra < 0 || i + extra >= in.size() + (extra == 0 ? 1 : 0)) {
      out += L'\uFFFD';
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: E2 gives 2, then 82 and AC make it 0x82 and 0x20AC.
    std::uint32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(in[i + k]);
      if ((cont & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (cont & 0x3F);
    }
    // Only the lead byte is skipped, so C3 41 gives U+FFFD and then A.
    if (!ok) { out += L'\uFFFD'; ++i; continue; }
    out += static_cast<wchar_t>(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return WStr(out);
}
