// findString, substring, matchPattern, filterString, substituteString.
#include "ScriptBuiltins.h"
#include "ScriptError.h"
#include "ScriptGlobals.h"

#include <cwctype>

namespace {

wchar_t Fold(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// * matches any run of characters, ? any one character.
bool Wildcard(std::wstring_view text, std::wstring_view pattern, bool ignoreCase) {
  auto same = [&](wchar_t a, wchar_t b) { return ignoreCase ? Fold(a) == Fold(b) : a == b; };
  std::size_t t = 0, p = 0, starP = std::wstring_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || (pattern[p] != L'*' && same(pattern[p], text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starT = t;
    } else if (starP != std::wstring_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

} // namespace

bool MatchWildcard(std::wstring_view text, std::wstring_view pattern, bool ignoreCase) {
  return Wildcard(text, pattern, ignoreCase);
}

void InstallStringBuiltins() {
  // Position (one-based) of the first occurrence, case ignored; undefined
  // when absent.
  RegisterScriptFunction(L"findString", [](ScriptArgs& args) {
    args.CheckCount(L"findString", 2);
    std::wstring text = args.positional[0].AsString(), search = args.positional[1].AsString();
    for (auto& c : text) c = Fold(c);
    for (auto& c : search) c = Fold(c);
    const auto at = text.find(search);
    return at == std::wstring::npos ? ScriptValue() : ScriptValue(static_cast<int>(at) + 1);
  });

  // substring text start count: count -1 (or any negative) takes the rest.
  RegisterScriptFunction(L"substring", [](ScriptArgs& args) {
    args.CheckCount(L"substring", 3);
    const std::wstring& text = args.positional[0].AsString();
    const int start = args.positional[1].AsInt(), count = args.positional[2].AsInt();
    if (start < 1) ThrowScriptError(L"substring: start must be 1 or more, got " + std::to_wstring(start));
    const auto from = static_cast<std::size_t>(start - 1);
    if (from >= text.size()) return ScriptValue(std::wstring());
    return ScriptValue(count < 0 ? text.substr(from) : text.substr(from, static_cast<std::size_t>(count)));
  });

  // The pieces of the text between any of the separator characters; empty
  // pieces (two separators in a row, one at either end) only with
  // splitEmptyTokens:true. An empty text has no pieces.
  RegisterScriptFunction(L"filterString", [](ScriptArgs& args) {
    args.CheckCount(L"filterString", 2);
    const std::wstring& text = args.positional[0].AsString();
    const std::wstring& separators = args.positional[1].AsString();
    const ScriptValue* keepEmpty = args.Keyword(L"splitEmptyTokens");
    const bool empties = keepEmpty && keepEmpty->AsBool();
    ScriptValue::ArrayData pieces;
    std::size_t start = 0;
    while (!text.empty()) {
      const std::size_t end = text.find_first_of(separators, start);
      const std::wstring piece = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      if (empties || !piece.empty()) pieces.emplace_back(piece);
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
    return ScriptValue::Array(std::move(pieces));
  });

  // Every occurrence of from (case counts) replaced by to, left to right,
  // never inside a replacement. An empty from occurs nowhere.
  RegisterScriptFunction(L"substituteString", [](ScriptArgs& args) {
    args.CheckCount(L"substituteString", 3);
    std::wstring text = args.positional[0].AsString();
    const std::wstring& from = args.positional[1].AsString();
    const std::wstring& to = args.positional[2].AsString();
    if (from.empty()) return ScriptValue(text);
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return ScriptValue(text);
  });

  RegisterScriptFunction(L"matchPattern", [](ScriptArgs& args) {
    args.CheckCount(L"matchPattern", 1);
    const ScriptValue* pattern = args.Keyword(L"pattern");
    if (!pattern) ThrowScriptError(L"matchPattern needs pattern:");
    const ScriptValue* ignoreCase = args.Keyword(L"ignoreCase");
    return ScriptValue(Wildcard(args.positional[0].AsString(), pattern->AsString(), !ignoreCase || ignoreCase->AsBool()));
  });
}
