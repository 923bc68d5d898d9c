// Script errors: their kind, text and the line they name.
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

namespace {

// Runs scripts that must fail and compares the whole error text, including whether it is a syntax
// or a runtime error and which line it names. Each table row becomes one parameterized test, which
// passes the script to ScriptEngine::Run and catches the ScriptError. A separate test feeds the
// parser extreme nesting, where just the kind of exception matters.
struct ErrorCase {
  const wchar_t* script;
  const wchar_t* fullText;
};

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, NameTheLine) {
  const ErrorCase& c = GetParam();
  try {
    ScriptEngine::Run(c.script);
    // Reached when the script raised nothing; without it such a row would pass unnoticed.
    FAIL() << "no error for: " << WStr(c.script).ToUTF8();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.FullText(), c.fullText) << "script: " << WStr(c.script).ToUTF8();
  }
}

const ErrorCase kErrors[] = {
    // syntax
    {L"x = 1\ny = (2 +\n\n", L"-- Syntax error in line 4: unexpected end of script"},
    {L"if true 1", L"-- Syntax error in line 1: expected 'then', got 1"},
    {L"a = 1\nb = #(1, 2\nc = 3", L"-- Syntax error in line 3: expected ',', got 'c'"},
    {L"\n\ns = \"open", L"-- Syntax error in line 3: string not closed: missing \""},
    {L"/* never closed\n\n", L"-- Syntax error in line 1: comment not closed: /* without */"},
    {L"x = 1 ~ 2", L"-- Syntax error in line 1: unexpected character: ~"},
    {L"for i from 1 do 2", L"-- Syntax error in line 1: expected '=' or 'in' after the loop variable, got 'from'"},
    {L"1 = 2", L"-- Syntax error in line 1: cannot assign to this expression with '='"},
    {L"12abc", L"-- Syntax error in line 1: malformed number: 12a"},
    // runtime
    {L"x = 1\n\nassert (x == 2)", L"-- Runtime error in line 3: Assertion failed"},
    {L"\nthrow \"custom failure\"", L"-- Runtime error in line 2: custom failure"},
    {L"fn f a =\n(\n  a + \"s\"\n)\nf 1", L"-- Runtime error in line 3: No \"+\" function for 1"},
    {L"x = 5\nx 3", L"-- Runtime error in line 2: Call needs a function, got: 5"},
    {L"nothingHere.count", L"-- Runtime error in line 1: Unknown property: \"count\" in undefined"},
    {L"1 / 0", L"-- Runtime error in line 1: Divide by zero"},
    {L"#(1)[0]", L"-- Runtime error in line 1: Index out of range: 0"},
    {L"if 1 then 2", L"-- Runtime error in line 1: Unable to convert: 1 to type: Boolean"},
    {L"fn two a b = a\ntwo 1", L"-- Runtime error in line 2: Argument count error: two wanted 2, got 1"},
    {L"fn kw a k:1 = a\nkw 1 z:2", L"-- Runtime error in line 2: Unknown keyword argument: z in call to kw"},
    {L"fn loop n = loop n\nloop 1", L"-- Runtime error in line 1: Stack overflow: calls nested too deeply in loop"},
    {L"fn mk = (fn g = 1; g)\n(mk())()", L"-- Runtime error in line 2: Function g was defined in a block that has ended"},
    {L"return 1", L"-- Runtime error: return outside a function"},
    {L"\"x\" as point3", L"-- Runtime error in line 1: Unknown class for 'as': point3"},
    {L"getDir #nowhere", L"-- Runtime error in line 1: getDir: unknown folder #nowhere"},
    {L"format \"% %\" 1", L"-- Runtime error in line 1: format: more % in the text than arguments"},
    {L"try (throw \"a\") catch (throw \"b\")", L"-- Runtime error in line 1: b"},
};

// Expands the table into one test per row, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(Table, ScriptErrors, ::testing::ValuesIn(kErrors));

TEST(ScriptErrorsDeep, NestingTooDeepIsASyntaxErrorNotACrash) {
  // 5000 balanced parentheses are valid grammar, so the error can come only from a depth limit.
  // Without one, a parser that calls itself for each level could exhaust the stack and end the
  // whole test program.
  std::wstring script(5000, L'(');
  script += L"1";
  script += std::wstring(5000, L')');
  EXPECT_THROW(ScriptEngine::Run(script), ScriptError);
}

} // namespace
