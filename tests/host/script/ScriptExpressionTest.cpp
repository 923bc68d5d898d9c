// Expressions of the script language and the values they give, as the
// listener prints them.
#include "script/Listener.h"
#include "script/ScriptEngine.h"
#include "script/ScriptGlobals.h"

#include <gtest/gtest.h>

namespace {

// Evaluates scripts and compares the printed form of their last value, so one string comparison
// covers both type and content. Table rows run as parameterized tests; the separate tests after
// the table cover what a printed value cannot show: text sent to the listener, names passed to the
// path resolver and globals kept between runs. Globals, listener and resolver are shared by the
// whole process, so tests that touch the listener or resolver put them back, and rows set their
// own variables first.
struct Case {
  const wchar_t* script;
  const wchar_t* printed;
};

// The printed form tells types apart: 3 is an integer, 3.0 a float and "3" a string.
std::wstring Printed(const wchar_t* script) { return ScriptEngine::Run(script).Repr(); }

class ScriptExpressions : public ::testing::TestWithParam<Case> {};

// The script is added to the failure message, because a row's number alone would not tell which
// expression went wrong.
TEST_P(ScriptExpressions, GiveTheirValue) {
  const Case& c = GetParam();
  EXPECT_EQ(Printed(c.script), c.printed) << "script: " << WStr(c.script).ToUTF8();
}

// Globals survive a run, so a row should assign a variable before reading it; rows that expect an
// unset global, such as zz2, need a name no other row sets. Some values worth knowing: 2 ^ 3 ^ 2
// groups from the right, 2 ^ 9 = 512; 7 / 2 stays an integer, 3; "3" as integer + 1 converts first
// and gives 4. substituteString works from left to right without looking at its own output, so
// "aaa" with "aa" replaced by "b" is "ba". A throw after false and, or true or, must not run.
const Case kCases[] = {
    // literals
    {L"42", L"42"},
    {L"0x1F", L"31"},
    {L"1.5", L"1.5"},
    {L"2.0", L"2.0"},
    {L".25", L"0.25"},
    {L"1e3", L"1000.0"},
    {L"\"a\\tb\\\"c\\\\\"", L"\"a\\tb\\\"c\\\\\""},
    {L"@\"C:\\temp\\new\"", L"\"C:\\\\temp\\\\new\""},
    {L"#Foo", L"#Foo"},
    {L"true", L"true"},
    {L"off", L"false"},
    {L"undefined", L"undefined"},
    {L"ok", L"OK"},
    {L"#(1, \"two\", #three)", L"#(1, \"two\", #three)"},
    {L"#()", L"#()"},
    {L"#{1..3, 5}", L"#{1..3, 5}"},
    {L"#{}", L"#{}"},
    {L"[1, 2.5, -3]", L"[1,2.5,-3]"},
    {L"color 255 128 0", L"(color 255 128 0)"},
    // arithmetic and precedence
    {L"1 + 2 * 3", L"7"},
    {L"(1 + 2) * 3", L"9"},
    {L"7 / 2", L"3"},
    {L"7 / 2.0", L"3.5"},
    {L"2 ^ 10", L"1024"},
    {L"2 ^ 3 ^ 2", L"512"},
    {L"-2 + 5", L"3"},
    {L"10 - -3", L"13"},
    {L"2147483647 + 1", L"-2147483648"},
    {L"\"ab\" + \"cd\"", L"\"abcd\""},
    {L"[1,2,3] + [1,1,1]", L"[2,3,4]"},
    {L"[1,2,3] * 2", L"[2,4,6]"},
    // comparisons and logic
    {L"1 == 1.0", L"true"},
    {L"\"abc\" == \"ABC\"", L"false"},
    {L"#abc == #ABC", L"true"},
    {L"3 != 4", L"true"},
    {L"2 < 3 and 3 <= 3", L"true"},
    {L"not (1 > 2) or false", L"true"},
    {L"false and (throw \"never\")", L"false"},
    {L"true or (throw \"never\")", L"true"},
    {L"undefined == undefined", L"true"},
    // conversions
    {L"\"12\" as integer", L"12"},
    {L"\" -5 \" as integer", L"-5"},
    {L"\"12abc\" as integer", L"undefined"},
    {L"\"\" as integer", L"undefined"},
    {L"\"2.5\" as float", L"2.5"},
    {L"7.9 as integer", L"7"},
    {L"3 as float", L"3.0"},
    {L"3 as string", L"\"3\""},
    {L"#(1,\"a\") as string", L"\"#(1, \\\"a\\\")\""},
    {L"\"3\" as integer + 1", L"4"},
    // variables, names without case, blocks
    {L"x = 5; X + 1", L"6"},
    {L"a = b = 3; a + b", L"6"},
    {L"n = 1; n += 4; n *= 2; n", L"10"},
    {L"(1; 2; 3)", L"3"},
    {L"(\n  q = 4\n  q * q\n)", L"16"},
    {L"p = [1,2,3]; p.y = 7; p", L"[1,7,3]"},
    {L"p = [1,2,3]; p[3]", L"3.0"},
    {L"c = color 10 20 30; c.g", L"20.0"},
    // if as an expression
    {L"if 1 < 2 then \"yes\" else \"no\"", L"\"yes\""},
    {L"v = if false then 1 else 2; v", L"2"},
    {L"if false then 1", L"undefined"},
    {L"if true do 5", L"5"},
    {L"if false then\n  1\nelse\n  2", L"2"},
    // arrays and bit arrays, one-based
    {L"a = #(10, 20, 30); a[1]", L"10"},
    {L"a = #(10, 20); a[5]", L"undefined"},
    {L"a = #(); a[3] = 1; a", L"#(undefined, undefined, 1)"},
    {L"a = #(1); b = a; append b 2; a", L"#(1, 2)"},
    {L"#(1,2,3).count", L"3"},
    {L"\"hello\".count", L"5"},
    {L"\"hello\"[2]", L"\"e\""},
    {L"b = #{1, 3}; b[2] = true; b", L"#{1..3}"},
    {L"#{2..4}[3]", L"true"},
    {L"#{2..4}.numberSet", L"3"},
    // loops
    {L"s = 0; for i = 1 to 4 do s += i; s", L"10"},
    {L"for i = 10 to 1 by -3 collect i", L"#(10, 7, 4, 1)"},
    {L"for x in #(1,2,3,4) where x > 2 collect x * 10", L"#(30, 40)"},
    {L"for i in #{2, 4} collect i", L"#(2, 4)"},
    {L"for i = 1 to 3 do ()", L"OK"},
    {L"i = 0; while i < 5 do i += 2; i", L"6"},
    // functions
    {L"fn sq x = x * x; sq 5", L"25"},
    {L"fn add a b:10 = a + b; #(add 1, add 1 b:2)", L"#(11, 3)"},
    {L"fn f = 42; f()", L"42"},
    {L"fn fact n = if n <= 1 then 1 else n * fact (n - 1); fact 10", L"3628800"},
    {L"fn early x = (if x > 0 do return #pos; #other); #(early 1, early -1)", L"#(#pos, #other)"},
    {L"fn outer = (local k = 3; fn inner = k * 2; inner()); outer()", L"6"},
    {L"print -1", L"-1"},
    // scopes: a new name in a block is local to it; top level is global
    {L"zz1 = 1; (zz1 = 2); zz1", L"2"},
    {L"(zz2 = 5); zz2", L"undefined"},
    {L"(global zz3 = 7); zz3", L"7"},
    // try, catch and the error text
    {L"try (throw \"boom\") catch (getCurrentException())", L"\"boom\""},
    {L"try (1 + \"a\"; 2) catch 3", L"3"},
    {L"try (try (throw \"in\") catch (throw)) catch (getCurrentException())", L"\"in\""},
    // comments
    {L"1 + -- the rest of the line\n 2", L"3"},
    {L"/* a\nblock */ 5", L"5"},
    // strings
    {L"findString \"Hello World\" \"world\"", L"7"},
    {L"findString \"abc\" \"x\"", L"undefined"},
    {L"substring \"Kelvarons\" 2 3", L"\"elv\""},
    {L"substring \"Kelvarons\" 4 -1", L"\"varons\""},
    {L"substring \"abc\" 9 1", L"\"\""},
    {L"matchPattern \"house.final.max\" pattern:\"*.MAX\"", L"true"},
    {L"matchPattern \"house.max\" pattern:\"*.MAX\" ignoreCase:false", L"false"},
    {L"matchPattern \"ab\" pattern:\"a?\"", L"true"},
    {L"matchPattern \"Crate_01\" pattern:\"crate_0?\" ignoreCase:true", L"true"},
    {L"matchPattern \"Crate_01\" pattern:\"*_*_*\"", L"false"},
    {L"filterString \"a, b;;c,\" \", ;\"", L"#(\"a\", \"b\", \"c\")"},
    {L"filterString \"a,,b,\" \",\" splitEmptyTokens:true", L"#(\"a\", \"\", \"b\", \"\")"},
    {L"filterString \"\" \",\"", L"#()"},
    {L"filterString \"abc\" \"\"", L"#(\"abc\")"},
    {L"substituteString \"a-b-c\" \"-\" \"--\"", L"\"a--b--c\""},
    {L"substituteString \"aaa\" \"aa\" \"b\"", L"\"ba\""},
    {L"substituteString \"Box\" \"box\" \"x\"", L"\"Box\""},
    {L"substituteString \"abc\" \"\" \"x\"", L"\"abc\""},
    {L"getFilenamePath @\"C:\\refs\\house.final.max\"", L"\"C:\\\\refs\\\\\""},
    {L"getFilenameFile @\"C:\\refs\\house.final.max\"", L"\"house.final\""},
    {L"getFilenameFile \"/tmp/scene\"", L"\"scene\""},
    {L"getFilenamePath \"scene.max\"", L"\"\""},
};

// Each row becomes a test of its own, so one wrong value does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Table, ScriptExpressions, ::testing::ValuesIn(kCases));

TEST(ScriptOutput, PrintAndFormatWriteToTheListener) {
  // Text left by an earlier test would come first and break the exact comparison below.
  the_listener->ClearText();
  // print writes the printed form and ends the line, so its string keeps quotes and escapes.
  // format puts each argument in place of a %, strings without quotes, and adds no line break,
  // which is why the output ends right after done.
  ScriptEngine::Run(L"print \"a\\\"b\"\nprint #(1, [0,0,1])\nformat \"% and %\\n\" 3 \"x\"\nformat \"done\"");
  EXPECT_EQ(the_listener->Text(), L"\"a\\\"b\"\n#(1, [0,0,1])\n3 and x\ndone");
  the_listener->ClearText();
}

TEST(ScriptOutput, ListenerPrintfFollowsTheHostWideRules) {
  the_listener->ClearText();
  // In this wide format %s takes a wide string and %hs a narrow one; swapping them would read the
  // text with the wrong character size.
  the_listener->printf(L"%s=%d %hs", L"wide", 3, "narrow");
  EXPECT_EQ(the_listener->Text(), L"wide=3 narrow");
  std::wstring sunk;
  // Set after the first text was written, so the flush below shows that waiting text still reaches
  // a sink that comes later.
  the_listener->SetSink([&](const std::wstring& t) { sunk += t; });
  the_listener->flush();
  the_listener->wputs(L"!");
  the_listener->flush();
  // Nothing was written since the last flush, so this one must hand over nothing; otherwise sunk
  // would hold some text twice.
  the_listener->flush();
  EXPECT_EQ(sunk, L"wide=3 narrow!");
  // The sink refers to the local sunk and must be gone before that string is destroyed.
  the_listener->SetSink(nullptr);
  the_listener->ClearText();
}

TEST(ScriptPaths, DollarNamesGoToThePathResolver) {
  std::vector<std::wstring> asked;
  // Setting a resolver returns the one in place, which is kept for the end of the test. This one
  // notes each path it is asked for and knows a single name.
  PathResolver previous = SetPathResolver([&](std::wstring_view path) {
    // Stores a copy, since the view may not outlive the call.
    asked.emplace_back(path);
    return path == L"Box01" ? ScriptValue(L"found") : ScriptValue();
  });
  // The resolver gets the name without the dollar sign and quotes. A lone $ asks with an empty
  // path, and the wildcard in Sphere* is passed on as written, so matching is the resolver's task.
  // An empty ScriptValue prints as undefined.
  EXPECT_EQ(Printed(L"#($Box01, $'name with spaces', $, $Sphere*)"), L"#(\"found\", undefined, undefined, undefined)");
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"Box01", L"name with spaces", L"", L"Sphere*"}));
  // Puts the earlier resolver back; the test's own refers to the local asked and must not stay
  // installed.
  SetPathResolver(std::move(previous));
}

TEST(ScriptGlobalsKept, AcrossRuns) {
  // Written in mixed case and read back in lower case by a second run, so the check covers both
  // the lifetime of globals and names without case.
  ScriptEngine::Run(L"KVTestKeep = #kept");
  EXPECT_EQ(Printed(L"kvtestkeep"), L"#kept");
}

} // namespace
