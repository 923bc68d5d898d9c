/*
 * Passes script text to the host's engine and turns free text into a literal that such a script
 * can contain.
 */
#include "util/MaxScript.h"

#include "script/ExecuteMAXScript.h"

#include <string_view>

BOOL RunMAXScript(const MCHAR* script, BOOL quietErrors, FPValue* result, BOOL logQuietErrors) {
  return ExecuteMAXScriptScript(script, MAXScript::Dynamic, quietErrors, result, logQuietErrors);
}

MSTR StringLiteral(const MCHAR* value) {
  const std::wstring_view v(value ? value : L"");
  MSTR literal;
  if (v.find(L'"') == std::wstring_view::npos) {
    literal.Append(L"@\"").Append(value ? value : L"").Append(L"\"");
    return literal;
  }
  literal += L'"';
  // An ordinary literal reads a backslash as the start of an escape, so backslashes are doubled
  // too: a"b\c comes out as "a\"b\\c".
  for (wchar_t c : v) {
    switch (c) {
    case L'"': literal.Append(L"\\\""); break;
    case L'\\': literal.Append(L"\\\\"); break;
    case L'\n': literal.Append(L"\\n"); break;
    case L'\r': literal.Append(L"\\r"); break;
    case L'\t': literal.Append(L"\\t"); break;
    default: literal += c; break;
    }
  }
  literal += L'"';
  return literal;
}
