// Wide strings of the host. Formatting follows the host's wide conventions on
// every platform: in a format text, %s takes a wide string and %c a wide
// character; %hs and %S take narrow ones. See FormatWide.
#pragma once

#include "HostTypes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

// Formats like the host's wide printf, whatever the C library's own rule for
// %s in wide formats is.
std::wstring FormatWide(const wchar_t* format, ...);
std::wstring FormatWideV(const wchar_t* format, va_list args);

// A name is held in the string itself while it has at most seven
// characters (most names of a scene: class, controller and numbered node
// names), so that making, copying and dropping such a name takes no heap
// block; a longer text lives in a heap block of its own, unless it is a
// text that outlives every string (see Static). The string stays the size of
// the library's wide string it replaced.
class WStr {
public:
  WStr() noexcept { SetLocalSize(0); }
  // A string on a text that lives as long as the process (a literal): the
  // string and its copies point at it until one of them changes, which then
  // takes a block of its own. The names an object gives its parts are asked
  // for by every walk of a scene and are mostly longer than seven characters.
  static WStr Static(const wchar_t* text) noexcept {
    WStr s;
    const std::size_t n = std::wcslen(text);
    if (n <= kLocalChars) {
      std::wmemcpy(s.rep_.local, text, n);
      s.SetLocalSize(n);
    } else {
      s.rep_.heap = Heap{const_cast<wchar_t*>(text), n, n, kBorrowed, kHeapMark};
    }
    return s;
  }
  // A literal and its length, known where the literal is written: what a
  // class answers for its name. text must be a literal (or another text
  // that lives as long as the process) and hold no null before its end.
  struct StaticText {
    const wchar_t* chars;
    std::size_t size;
  };
  template <std::size_t N>
  static constexpr StaticText Literal(const wchar_t (&text)[N]) noexcept {
    return {text, N - 1};
  }
  WStr(const wchar_t* s) : WStr() { Assign(s ? s : L"", s ? std::wcslen(s) : 0); }
  WStr(const std::wstring& s) : WStr() { Assign(s.data(), s.size()); }
  WStr(std::wstring_view s) : WStr() { Assign(s.data(), s.size()); }
  WStr(const WStr& o) : rep_(o.rep_) {
    if (o.OwnsBlock()) {
      SetLocalSize(0);
      AssignToBlock(o.rep_.heap.chars, o.rep_.heap.size);
    }
  }
  // Neither form points into the string itself, so a move copies the bytes.
  WStr(WStr&& o) noexcept : rep_(o.rep_) { o.SetLocalSize(0); }
  ~WStr() { FreeBlock(); }
  WStr& operator=(const WStr& o) {
    if (this == &o) return *this;
    if (!OwnsBlock() && !o.OwnsBlock()) {
      rep_ = o.rep_;
      return *this;
    }
    return Assign(o.data(), o.Size());
  }
  WStr& operator=(WStr&& o) noexcept {
    if (this != &o) {
      FreeBlock();
      rep_ = o.rep_;
      o.SetLocalSize(0);
    }
    return *this;
  }
  // In place: a class name asked for into the same string, as a save does
  // for every object, reuses its buffer.
  WStr& operator=(const wchar_t* s) {
    if (s == nullptr || *s == L'\0') {
      // Emptied, a string on a static text lets go of it instead of
      // copying what it drops.
      if (IsBorrowed()) SetLocalSize(0);
      else SetSize(0);
      return *this;
    }
    return Assign(s, std::wcslen(s));
  }
  // The string points at text, as Static makes it, rather than copying it;
  // one that holds a block text fits in copies it there and keeps the
  // block. A class name asked for into the same string, as a save does for
  // every object, is neither measured nor copied, and a string that needed
  // a block for a name of another kind does not make one again.
  WStr& operator=(StaticText text) noexcept {
    if (OwnsBlock() && text.size <= rep_.heap.capacity) {
      std::wmemcpy(rep_.heap.chars, text.chars, text.size);
      rep_.heap.chars[text.size] = L'\0';
      rep_.heap.size = text.size;
      return *this;
    }
    FreeBlock();
    if (text.size <= kLocalChars) {
      std::wmemcpy(rep_.local, text.chars, text.size);
      SetLocalSize(text.size);
    } else {
      rep_.heap = Heap{const_cast<wchar_t*>(text.chars), text.size, text.size, kBorrowed, kHeapMark};
    }
    return *this;
  }

  const wchar_t* data() const { return IsLocal() ? rep_.local : rep_.heap.chars; }
  operator const wchar_t*() const { return data(); }
  // A copy of the text.
  const std::wstring str() const { return std::wstring(View()); }

  int Length() const { return static_cast<int>(Size()); }
  int length() const { return Length(); }
  bool isNull() const { return Size() == 0; }
  void Resize(int n);
  // Makes the text n characters long, for the caller to write them all at
  // the place answered (a read taking a name at once): the text there is not
  // kept, nor the new one filled.
  wchar_t* Overwrite(std::size_t n) {
    if (n > Capacity()) return OverwriteBlock(n);
    SetSize(n);
    return Chars();
  }

  // First and last position of a character, -1 when absent.
  int first(wchar_t c) const;
  int last(wchar_t c) const;
  WStr Substr(int start, int count) const;

  // Replaces the text with the formatted one (the host's %s rules).
  void printf(const wchar_t* format, ...);
  // Appends the formatted text.
  void AppendFormat(const wchar_t* format, ...);

  WStr& Append(const wchar_t* s) { return Append(s ? s : L"", s ? std::wcslen(s) : 0); }
  WStr& operator+=(const WStr& o) { return Append(o.data(), o.Size()); }
  WStr& operator+=(const wchar_t* s) { return Append(s); }
  WStr& operator+=(wchar_t c) { return Append(&c, 1); }
  friend WStr operator+(WStr a, const WStr& b) { a += b; return a; }

  wchar_t& operator[](int i) { return Chars()[static_cast<std::size_t>(i)]; }
  wchar_t operator[](int i) const { return data()[static_cast<std::size_t>(i)]; }

  bool operator==(const WStr& o) const { return View() == o.View(); }
  bool operator==(const wchar_t* o) const { return View() == std::wstring_view(o ? o : L""); }
  bool operator<(const WStr& o) const { return View() < o.View(); }

  std::string ToUTF8() const;
  static WStr FromUTF8(std::string_view utf8);

private:
  // In place, the last character's place holds how many of the seven are
  // unused: zero for a full string, where it is the terminator. A string in
  // a heap block marks that place with a count no in-place string has; one
  // on a static text says so in the word before.
  static constexpr std::size_t kLocalChars = 7;
  static constexpr std::uint32_t kHeapMark = 0xFFFFFFFFu;
  static constexpr std::uint32_t kBorrowed = 1;
  struct Heap {
    wchar_t* chars;
    std::size_t size;
    std::size_t capacity;
    std::uint32_t borrowed;
    std::uint32_t mark;
  };
  union Rep {
    wchar_t local[kLocalChars + 1];
    Heap heap;
  };
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t) && sizeof(Rep) == 32);

  std::uint32_t Mark() const {
    std::uint32_t mark;
    std::memcpy(&mark, reinterpret_cast<const unsigned char*>(&rep_) + offsetof(Heap, mark), sizeof mark);
    return mark;
  }
  bool IsLocal() const { return Mark() != kHeapMark; }
  bool OwnsBlock() const { return !IsLocal() && rep_.heap.borrowed != kBorrowed; }
  bool IsBorrowed() const { return !IsLocal() && rep_.heap.borrowed == kBorrowed; }
  std::size_t Size() const { return IsLocal() ? kLocalChars - Mark() : rep_.heap.size; }
  std::size_t Capacity() const { return IsLocal() ? kLocalChars : rep_.heap.capacity; }
  // Every change of the characters comes through here or through SetSize,
  // so a static text is copied before it is written.
  wchar_t* Chars() {
    if (IsLocal()) return rep_.local;
    if (rep_.heap.borrowed == kBorrowed) AssignToBlock(rep_.heap.chars, rep_.heap.size);
    return rep_.heap.chars;
  }
  std::wstring_view View() const { return std::wstring_view(data(), Size()); }

  void SetLocalSize(std::size_t n) {
    rep_.local[kLocalChars] = static_cast<wchar_t>(kLocalChars - n);
    rep_.local[n] = L'\0';
  }
  // Sets the length of the text in place (the characters are there).
  void SetSize(std::size_t n) {
    if (IsLocal()) {
      SetLocalSize(n);
    } else {
      Chars()[n] = L'\0';
      rep_.heap.size = n;
    }
  }
  void FreeBlock() {
    if (OwnsBlock()) delete[] rep_.heap.chars;
  }
  // Room for n characters (more than there is), keeping the text: at least
  // twice the room there was, so that a string appended to a character at a
  // time copies little.
  void Grow(std::size_t n);
  // The text becomes s, or gets s appended (s may lie in this string). An
  // assignment that needs a block takes one of the text's exact size.
  WStr& Assign(const wchar_t* s, std::size_t n) {
    if (n > Capacity()) return AssignToBlock(s, n);
    std::memmove(Chars(), s, n * sizeof(wchar_t));
    SetSize(n);
    return *this;
  }
  WStr& AssignToBlock(const wchar_t* s, std::size_t n);
  wchar_t* OverwriteBlock(std::size_t n);
  WStr& Append(const wchar_t* s, std::size_t n) {
    const std::size_t size = Size();
    if (size + n > Capacity()) return AppendToBlock(s, n);
    std::memmove(Chars() + size, s, n * sizeof(wchar_t));
    SetSize(size + n);
    return *this;
  }
  WStr& AppendToBlock(const wchar_t* s, std::size_t n);

  Rep rep_;
};

using MSTR = WStr;
using TSTR = WStr;
