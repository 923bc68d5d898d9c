// The script entry of kvhost: listener to standard output, the error with
// its line to standard error, exit status 1 on an uncaught error.
#include "host/support/TestFolder.h"
#include "script/Listener.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Captured {
  int status;
  std::string out, err;
};

// The listener is cleared first so that text of an earlier run cannot show up in out, and again
// afterwards so none is left for the next test.
template <class F>
Captured Capture(F run) {
  the_listener->ClearText();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = run();
  // Both captures end here, after run has returned; the braces evaluate in order, so out is taken
  // before err.
  Captured c{status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  the_listener->ClearText();
  return c;
}

TEST(ScriptRunner, FileRunsPrintsTheListenerAndFailsNamingTheLine) {
  const auto path = TestFolder() / "kv_runner_test.ms";
  // The byte order mark in front of the comment must be skipped and still leave the count right:
  // comment 1, format 2, print 3, blank 4, assert 5. The missing 3 in the output shows that the
  // script stops at the failed assert.
  std::ofstream(path) << "\xEF\xBB\xBF-- a script\nformat \"h\xC3\xA9\\n\"\nprint 2\n\nassert (1 == 2)\nprint 3\n";
  const Captured c = Capture([&] { return ScriptRunner::RunFile(path.string()); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "h\xC3\xA9\n2\n");
  EXPECT_EQ(c.err, "-- Runtime error in line 5: Assertion failed\n");
  std::filesystem::remove(path);

  const Captured missing = Capture([] { return ScriptRunner::RunFile("/nonexistent/kv.ms"); });
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Cannot read script file: /nonexistent/kv.ms\n");
}

TEST(ScriptRunner, ExpressionAndStandardInputEchoTheirValue) {
  const Captured e = Capture([] { return ScriptRunner::RunExpression("#(1, \"\xC3\xA9\")"); });
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, "#(1, \"\xC3\xA9\")\n");
  // The formatted text comes first, then the value of the last expression alone: 2 * 3 gives 6,
  // while the assignment's value is not echoed.
  std::istringstream in("x = 2\nformat \"x=%\\n\" x\nx * 3\n");
  const Captured s = Capture([&] { return ScriptRunner::RunStream(in); });
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, "x=2\n6\n");
  const Captured bad = Capture([] { return ScriptRunner::RunExpression("(1 +"); });
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "-- Syntax error in line 1: unexpected end of script\n");
}

} // namespace
