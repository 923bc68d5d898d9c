// Splits script text into tokens: numbers, strings (with escapes, or
// verbatim @"..."), #names, identifiers, $paths, operators and line breaks.
// Comments (-- to the end of the line, /* ... */) are dropped. Internal to
// the script engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ScriptToken {
  enum class Kind { Integer, Float, String, Name, Identifier, Path, Punct, Newline, End };
  Kind kind = Kind::End;
  std::wstring text; // identifier, string or name text, path, or the operator
  long long integer = 0;
  double number = 0;
  int line = 1;
  bool spaceBefore = false; // white space (or a line start) right before
  bool spaceAfter = false;  // white space right after
};

// Throws a syntax ScriptError naming the line on a malformed token.
std::vector<ScriptToken> TokenizeScript(std::wstring_view text);
